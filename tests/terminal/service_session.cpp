// tests/terminal/service_session.cpp
#include "tests/terminal/service_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/app.h"
#include "core/notify.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/line.h"
#include "shell/dialogs.h"
#include "shell/hot_keys.h"
#include "tasks/plan.h"
#include "terminal/conference.h"
#include "terminal/conversation.h"
#include "terminal/online.h"
#include "tests/session/live_session.h"
#include "tests/support/service_user.h"

namespace {

struct User {
  const std::vector<Step>* steps;
  size_t next;
  size_t searched;          // in the transcript
  size_t conversation;      // in the conversation's text
  std::string talk;         // the conversation as last seen
  std::string talk_start;   // and how it began
  unsigned calls;           // of rx_ready while the host sends
  UserSeen seen;
  HostLine line;
  const HostLine* real;
};

User user;

bool found(std::string_view text, const char* what, size_t* from) {
  size_t at = text.find(what, *from);
  if (at == std::string::npos) return false;
  *from = at + strlen(what);
  return true;
}

void user_looks() {
  if (user.next >= user.steps->size()) return;
  const Step& s = (*user.steps)[user.next];
  std::string_view talk = conversation_text();
  // The conversation began anew, or lost its oldest lines: read it all again.
  std::string_view start = talk.substr(0, 64);
  if (talk.size() < user.conversation || start != user.talk_start) user.conversation = 0;
  user.talk_start = start;
  if (!talk.empty()) user.talk = talk;
  if (app.vt100_on) {
    if (screen_text().find(s.wait_for) == std::string::npos) return;
  } else if (!found(user.seen.transcript, s.wait_for, &user.searched) &&
             !found(talk, s.wait_for, &user.conversation)) {
    return;
  }
  user.next++;
  user.seen.beeps.push_back(notify_beep_count());
  conversation_refresh();   // the window shows what the user has read
  user.seen.screens.push_back(screen_text());
  keyboard_feed(s.keys);
}

// The user looks at the screen whenever the session finds the line quiet,
// and now and then while the host keeps sending.
int watched_rx_ready() {
  int ready = user.real->rx_ready();
  if (!ready || ++user.calls % 64 == 0) user_looks();
  return user.real->rx_ready();
}

void session_text(const char* text) {
  user.seen.transcript += text;
  online_window_write(text);
}

void status_text(const char* text) {
  if (text[0]) user.seen.statuses.push_back(text);
}

void screen_open() {
  online_window_open();
  NotifyOps ops{};
  ops.session = session_text;
  ops.status = status_text;
  notify_install(&ops);
}

}  // namespace

std::string screen_text() {
  static char dump[kVideoDumpMax];
  video_dump_text(dump, sizeof dump);
  return dump;
}

const UserSeen& ServiceSession::seen() { return user.seen; }

void ServiceSession::SetUp() {
  ScratchDir::SetUp();
  state_ = dir_ + "/state";
  ws_ = state_ + "/ws/JSMITH/";
  ASSERT_EQ(system(("mkdir -p " + ws_ + " " + state_ + "/mail").c_str()), 0);
  write_file(state_ + "/users.json", "{\"JSMITH\": {\"password\": \"Pw4Test\", \"name\": \"John Smith\"}}");
  write_file(state_ + "/config.json", "{}");
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  live_session_reset();
  conference_reset();
  tasks_install();
  online_install();
  static const SessionHooks kUser = {.screen_open = screen_open, .hot_key = hot_key};
  session_hooks_install(&kUser);
  conference_prompt_install(prompt_line);
  service_user_settings("Pw4Test", service_.port());
  unsetenv("ORVIK_COM1");
  user = User{};
  user.real = line_ops_com();
  user.line = *user.real;
  user.line.rx_ready = watched_rx_ready;
  host_line_install(&user.line);
}

void ServiceSession::TearDown() {
  host_line_install(nullptr);
  service_.stop();
  ScratchDir::TearDown();
}

void ServiceSession::run(const std::vector<Step>& steps, int kind) {
  user.steps = &steps;
  app.session_kind = int16_t(kind);
  app.stay_online = 1;
  session_run();
  EXPECT_EQ(user.next, steps.size()) << "stopped before: " << steps[user.next < steps.size() ? user.next : 0].wait_for
                                     << "\n" << user.seen.transcript << "\n--- conversation:\n" << user.talk;
}
