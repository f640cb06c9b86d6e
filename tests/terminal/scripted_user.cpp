// tests/terminal/scripted_user.cpp
#include "tests/terminal/scripted_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/app.h"
#include "core/notify.h"
#include "kit/keys.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "shell/hot_keys.h"
#include "tasks/plan.h"
#include "terminal/conference.h"
#include "terminal/conversation.h"
#include "terminal/online.h"
#include "tests/session/live_session.h"
#include "tests/support/service_user.h"

ScriptedUser user;

std::string screen_text() {
  static char dump[kVideoDumpMax];
  video_dump_text(dump, sizeof dump);
  return dump;
}

namespace {

std::string screen_row(int row) {
  std::string s;
  for (int c = 0; c < kVideoCols; c++) s += char(video_get(row, c).ch);
  return s;
}

// Up to the row showing `text` above the cursor, and to its start.
std::string keys_to_row(const char* text) {
  int row, col;
  video_get_cursor(&row, &col);
  for (int r = row; r >= 0; r--) {
    if (screen_row(r).find(text) == std::string::npos) continue;
    std::string keys;
    for (int i = r; i < row; i++) keys += "<Up>";
    return keys + "<Home>";
  }
  ADD_FAILURE() << "no row shows " << text << "\n" << screen_text();
  return "";
}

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
  if (s.screen || app.vt100_on) {
    if (screen_text().find(s.wait_for) == std::string::npos) return;
  } else if (!found(user.transcript, s.wait_for, &user.searched) &&
             !found(talk, s.wait_for, &user.conversation)) {
    return;
  }
  user.next++;
  user.beeps.push_back(notify_beep_count());
  conversation_refresh();   // the window shows what the user has read
  user.screens.push_back(screen_text());
  std::string keys = s.row ? keys_to_row(s.row) : "";
  keyboard_feed((keys + s.keys).c_str());
}

int watched_rx_ready() {
  user_looks();
  return user.real->rx_ready();
}

// A window that waits for keys while the host talks: once the keys are used
// up it waits here, its own idle work going on, until the user types again
// (or, after a minute, leaves with F9).
uint16_t user_thinks() {
  for (int i = 0; i < 6000; i++) {
    if (IdleHook idle = kit_idle_hook()) idle();
    user_looks();
    if (uint16_t key = keyboard_read()) return key;
    clock_idle(10);
  }
  return keyboard_word(kKeyF9);
}

void session_text(const char* text) {
  user.transcript += text;
  online_window_write(text);
}

void status_text(const char* text) {
  if (text[0]) user.statuses.push_back(text);
}

void screen_open() {
  online_window_open();
  NotifyOps ops{};
  ops.session = session_text;
  ops.status = status_text;
  notify_install(&ops);
}

}  // namespace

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
  keyboard_set_end_handler(user_thinks);
  tasks_install();
  online_install();
  static const SessionHooks kUser = {.screen_open = screen_open, .hot_key = hot_key};
  session_hooks_install(&kUser);
  service_user_settings("Pw4Test", service_.port());
  unsetenv("ORVIK_COM1");
  user = ScriptedUser{};
  user.real = line_ops_com();
  user.line = *user.real;
  user.line.rx_ready = watched_rx_ready;
  host_line_install(&user.line);
}

void ServiceSession::TearDown() {
  keyboard_set_end_handler(nullptr);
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
                                     << "\n" << user.transcript << "\n--- conversation:\n" << user.talk << "\n" << screen_text();
}
