// tests/tasks/forum_test.cpp -- the start of a SIG visit against a scripted
// host: the go line for each kind of SIG, the read command, and a forum the
// host does not open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/forum.h"
#include "tasks/plan.h"
#include "tests/session/script_host.h"
#include "tests/tasks/sig_setup.h"

namespace {

constexpr uint16_t kScheduledReading = kSigOn | kSigScheduled | kSigRetrieve;

class ForumTask : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    store_startup();
    cfg->SessionFlags = kSigMaster | kGetSigMessages | kPostSigMessages;
  }

  // The session's state as a fresh session has it, the host quiet.
  void fresh_session() {
    interp_reset();
    interp.automation_active = 3;
    reader_reset();
    reader.capture_limit = 1 << 30;
    plan_reset();
    settings_dirty = 0;
    script = ScriptHost{};
  }

  // SIG 0 alone on the visit list.
  void visit_first_sig() {
    plan.visit_list[0] = 0;
    plan.visits_left = 1;
  }
};

struct GoCase {
  const char* name;
  const char* code;
  const char* menu_words;
  int16_t at_main_prompt;
  const char* go_line;   // what the host receives first
  int16_t custom_area;
};

// The first line of a visit for each kind of SIG.  The host refuses each
// one, so the visit ends at once: the first visit's "/" and the ^Z that
// leaves the refusal are all that follow.
TEST_F(ForumTask, GoLineForEachKindOfSig) {
  const GoCase cases[] = {
      {"PC Compatibles", "DEF", "", 1, "FORUM\r", 0},
      {"Travel", "DEF", "", 0, "FORUM\r", 0},
      {"Travel", "MAI", "", 1, "GO Tra FORUM\r", 0},
      {"Travel", "MAI", "", 0, "GO Tra FORUM\r", 0},
      {"BBS Operators", "COM", "", 1, "GO COM BB FORUM\r", 0},
      {"bbs chat", "COM", "", 0, "GO COM BB FORUM\r", 0},
      {"PC Compatibles", "COM", "", 1, "COM PC FORUM\r", 0},
      {"PC Compatibles", "COM", "", 0, "GO COM PC FORUM\r", 0},
      {"Insiders", "COM", "", 1, "COM Ins FORUM\r", 0},
      {"PC", "COM", "", 0, "GO COM PC FORUM\r", 0},
      {"Macintosh", "OTH", "GRO CUS", 1, "GRO CUS Mac FORUM\r", 0},
      {"1234", "OTH", "GRO cus", 0, "GO GRO cus 123 FORUM\r", 1},
      {"Apple", "OTH", "COM", 0, "GO COM App FORUM\r", 0},
  };
  for (const GoCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.code);
    fresh_session();
    sigs_setup({{c.name, c.code, kScheduledReading, {}, "", c.menu_words}});
    visit_first_sig();
    interp.at_main_prompt = c.at_main_prompt;
    script.say("MAIN> ");
    script.on(c.go_line, "You are a nonmember of that SIG.\r\nMAIN> ");
    EXPECT_EQ(sig_forum_task(), 0);
    EXPECT_EQ(script.sent, std::string(c.go_line) + "/\r\x1a");
    EXPECT_EQ(sig_visit.custom_area, c.custom_area);
    EXPECT_EQ(interp.at_main_prompt, 0);
    EXPECT_EQ(interp.sig_skip, 1);
    EXPECT_EQ(reader.capture_file, nullptr);
    EXPECT_EQ(int(cfg->SigHighMsg[0]), 0);   // a refused forum was not read
    EXPECT_EQ(plan.visits_left, 0);
  }
}

struct ReadCase {
  uint16_t sig_flags;
  uint16_t session_flags;
  const char* read_method;
  bool record;              // SIGS.DAT holds the SIG's record
  const char* read_command;
  int16_t method_once;      // the method is spent by the read
  int dirty;
};

TEST_F(ForumTask, ReadCommandRules) {
  const uint16_t get = kSigMaster | kGetSigMessages;
  const uint16_t method = kScheduledReading | kSigReadMethod;
  const ReadCase cases[] = {
      {kSigOn | kSigScheduled, get, "", true, "/", 0, 0},
      {kScheduledReading, kSigMaster, "", true, "/", 0, 0},
      {kScheduledReading, get, "WAITING", true, "READ NEW NS", 0, 0},
      {method, get, "WAITING", true, "READ NS WAITING", 1, 1},
      {method, get, "1234-1300", true, "READ NS 1234-1300", 1, 1},
      {method, get, "SINCE 12/14", true, "READ NS SINCE 12/14", 1, 1},
      {method, get, "READ NEW NS FT", true, "READ NEW NS FT", 0, 1},
      {method, get, "WAITING", false, "READ NEW NS", 0, 1},
      // A visit for the topic list reads nothing and leaves the method.
      {method | kSigTopicList, get, "WAITING", true, "/", 0, 0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.read_method) + " flags " + std::to_string(c.sig_flags));
    fresh_session();
    cfg->SessionFlags = c.session_flags;
    sigs_setup({{"PC Compatibles", "COM", c.sig_flags, {}, c.read_method}});
    if (!c.record) remove(kSigsDat);
    visit_first_sig();
    sig_visit_prepare();
    EXPECT_STREQ(session.forum_read_command, c.read_command);
    EXPECT_EQ(sig_visit.method_once, c.method_once);
    EXPECT_EQ(sig_visit.record_loaded, c.record ? 1 : 0);
    EXPECT_EQ(int(cfg->SigFlags[0]), int(c.sig_flags));   // spent only once the read has run
    EXPECT_EQ(settings_dirty, c.dirty);
    EXPECT_STREQ(sig_visit.stem, "PC");
    EXPECT_EQ(current_sig, 0);
  }
}

// A forum read before is entered before anything is done in it.  When the
// host answers the go line with a refusal or with no forum at all, coming
// from another SIG's forum, nothing more is typed there: no topic
// selection, no post, no read; the post stays queued and the switches on.
TEST_F(ForumTask, ForumNotEnteredIsLeftAlone) {
  const struct {
    const char* answer;
    const char* sent_after;
  } cases[] = {
      {"You are a nonmember of the Insiders SIG.\r\nFORUM> ", "\x1a"},
      {"There is no SIG \"COM Ins\" on QUORRA.\r\nFORUM> ", ""},
  };
  const uint16_t flags = kScheduledReading | kSigPost | kSigTopicDefaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    fresh_session();
    sigs_setup({{"Insiders", "COM", flags, {{"General", 1}, {"Hardware", 0}}}});
    cfg->SigHighMsg[0] = 5;
    int post = post_queue(0, "ALL", "Hello", "General", 0, "Text.\r\n");
    mail_count_pending(0);
    plan.pending_posts = mail_counts.pending_posts;
    plan.sig_pending_posts[0] = mail_counts.sig_pending_posts[0];
    visit_first_sig();
    interp.at_main_prompt = 0;
    script.say("FORUM> ");
    script.on("GO COM Ins FORUM\r", c.answer);
    EXPECT_EQ(sig_forum_task(), 0);
    EXPECT_EQ(script.sent, std::string("GO COM Ins FORUM\r") + c.sent_after);
    EXPECT_EQ(interp.sig_skip, 1);
    EXPECT_EQ(item_state(post), kStatePending);
    EXPECT_EQ(int(cfg->SigFlags[0]), int(flags));
    EXPECT_FALSE(file_exists("Insiders.TMP"));
  }
  EXPECT_NE(session_text().find("Insiders SIG skipped: its forum could not be entered."), std::string::npos);
}

// A SIG whose capture would be the mail capture (MAIL.TMP is mail.tmp) is
// left off the visit list; the others are visited as ever.
TEST_F(ForumTask, ASigWhoseCaptureIsTheProgramsOwnIsNotVisited) {
  sigs_setup({{"MAIL Order", "MAI", kScheduledReading, {}}, {"Travel", "MAI", kScheduledReading, {}}});
  fresh_session();
  plan_prepare();
  ASSERT_EQ(plan.visits_left, 1);
  EXPECT_EQ(plan.visit_list[0], 1);
  EXPECT_NE(session_text().find("MAIL Order SIG skipped: its name makes no file of its own."), std::string::npos)
      << session_text();
}

}  // namespace
