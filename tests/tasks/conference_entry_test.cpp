// tests/tasks/conference_entry_test.cpp -- into the conference from a
// session, against a scripted host: the line that asks for it (a SIG's
// conference, "GO CONF" away from the main prompt, "CONF"), the echo
// switched off before the front end takes over, and the session kind after.
#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "session/hooks.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/conference.h"
#include "tests/session/script_host.h"
#include "tests/tasks/sig_setup.h"

namespace {

struct FrontEnd {
  int runs;
  std::string sent_before;   // what the host had when the front end took over
};

FrontEnd front;

int front_end() {
  front.runs++;
  front.sent_before = host->sent;
  return 0;
}

class ConferenceEntry : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    store_startup();
    sigs_setup({{"PC Compatibles", "COM", kSigOn}, {"Travel", "MAI", kSigOn}, {"Home", "DEF", kSigOn}});
    static const SessionHooks kFront = {.conference = front_end};
    session_hooks_install(&kFront);
    front = FrontEnd{};
  }
};

struct EntryCase {
  int16_t kind;            // 2 a conference session, 1 the online options of a real-time one
  int16_t area;            // the conference area: 0 main, n SIG n-1
  int16_t at_main_prompt;
  const char* asks;        // the line the host gets first
};

TEST_F(ConferenceEntry, TheLineThatAsksForTheConference) {
  const EntryCase cases[] = {
      {2, 0, 1, "CONF\r"},
      {2, 0, 0, "GO CONF\r"},
      {1, 0, 0, "CONF\r"},               // the options know nothing of where the user is
      {2, 1, 1, "COM PC CONF\r"},        // the name's third character is a blank
      {2, 1, 0, "GO COM PC CONF\r"},
      {2, 2, 1, "GO Tra CONF\r"},        // a SIG of the main menu
      {2, 3, 1, "CONF\r"},               // the home SIG has no way in of its own
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.asks);
    script = ScriptHost{};
    script.on("CONF\r", "\r\nWelcome to the QUORRA Conference.\r\nCONFERENCE> ");
    front = FrontEnd{};
    interp.automation_active = 3;
    interp.at_main_prompt = c.at_main_prompt;
    plan_reset();
    app.session_kind = c.kind;
    app.conference_area = c.area;
    app.stay_online = 0;
    conference_enter();
    EXPECT_EQ(front.runs, 1);
    EXPECT_EQ(front.sent_before, std::string(c.asks) + "/NOEC\r");
    EXPECT_EQ(app.conference_area, 0);   // a SIG's area is used once
    EXPECT_EQ(plan.visits_left, 0);      // and visits nothing
    EXPECT_EQ(app.session_kind, 1);
  }
}

TEST_F(ConferenceEntry, SessionKindAfterTheConference) {
  int16_t* const flags[] = {&app.session_completed, &app.captures_waiting, &app.stay_online};
  for (int16_t* flag : flags) {
    script = ScriptHost{};
    script.on("CONF\r", "CONFERENCE> ");
    app_reset();
    app.session_kind = 2;
    *flag = 1;
    interp.automation_active = 3;
    conference_enter();
    EXPECT_EQ(app.session_kind, 0);
  }
}

}  // namespace
