// tests/terminal/realtime_test.cpp -- a whole real-time session against the
// test service through the modem emulator, with a scripted user at the
// keyboard: transfers both ways from the online options with every kind of
// protocol and Ascii, the capture and VT100 switches, Esc in the options,
// a notepad key and the logoff.  The user types each step when the text
// it waits for has come (on the session screen, or on the emulator's
// screen while VT100 is on); the transfers are checked on the service's side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "shell/hot_keys.h"
#include "tasks/plan.h"
#include "terminal/online.h"
#include "tests/support/service_user.h"
#include "tests/session/live_session.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

struct Step {
  const char* wait_for;   // on the session screen (or the emulator's, with VT100 on)
  const char* keys;
};

// The scripted user: the session text seen so far, the next step, what the
// status line said.
struct User {
  const std::vector<Step>* steps;
  size_t next;
  std::string transcript;
  size_t searched;
  std::vector<std::string> statuses;
  std::vector<int> beeps;   // the beeps so far when each step was typed
  std::vector<std::string> screens;   // and the screen
  HostLine line;
  const HostLine* real;
};

User user;

std::string screen_text() {
  static char dump[kVideoDumpMax];
  video_dump_text(dump, sizeof dump);
  return dump;
}

void user_looks() {
  if (user.next >= user.steps->size()) return;
  const Step& s = (*user.steps)[user.next];
  if (app.vt100_on) {
    if (screen_text().find(s.wait_for) == std::string::npos) return;
  } else {
    size_t at = user.transcript.find(s.wait_for, user.searched);
    if (at == std::string::npos) return;
    user.searched = at + strlen(s.wait_for);
  }
  user.next++;
  user.beeps.push_back(notify_beep_count());
  user.screens.push_back(screen_text());
  keyboard_feed(s.keys);
}

// The user looks at the screen whenever the session looks at the line.
int watched_rx_ready() {
  user_looks();
  return user.real->rx_ready();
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

std::string bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 16);
  }
  return s;
}

class Realtime : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ws_ = state_ + "/ws/JSMITH/";
    ASSERT_EQ(system(("mkdir -p " + ws_ + " " + state_ + "/mail").c_str()), 0);
    write_file(state_ + "/users.json", "{\"JSMITH\": {\"password\": \"Pw4Test\", \"name\": \"John Smith\"}}");
    write_file(state_ + "/config.json", "{}");
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    live_session_reset();
    tasks_install();
    online_install();
    static const SessionHooks kUser = {.screen_open = screen_open, .hot_key = hot_key};
    session_hooks_install(&kUser);
    service_user_settings("Pw4Test", service_.port());
    unsetenv("ORVIK_COM1");
    user = User{};
    user.real = line_ops_com();
    user.line = *user.real;
    user.line.rx_ready = watched_rx_ready;
    host_line_install(&user.line);
  }

  void TearDown() override {
    host_line_install(nullptr);
    service_.stop();
    ScratchDir::TearDown();
  }

  void run(const std::vector<Step>& steps) {
    user.steps = &steps;
    app.session_kind = 1;
    app.stay_online = 1;
    session_run();
    EXPECT_EQ(user.next, steps.size()) << "stopped before: " << steps[user.next < steps.size() ? user.next : 0].wait_for
                                       << "\n" << user.transcript;
  }

  std::string state_, ws_;
  Service service_;
};

TEST_F(Realtime, TransfersFromTheOnlineOptions) {
  const std::string up_z = bytes(5000, 1), up_y = bytes(7000, 2), up_x = bytes(4096, 3);
  const std::string dl_z = bytes(6000, 4), dl_y = bytes(3000, 5), dl_x = bytes(3072, 6);
  write_file("UPZ.BIN", up_z);
  write_file("UPY.BIN", up_y);
  write_file("UPX.BIN", up_x);
  write_file(ws_ + "DLZ.BIN", dl_z);
  write_file(ws_ + "DLY.BIN", dl_y);
  write_file(ws_ + "DLX.BIN", dl_x);
  write_file("NOTE.TXT", "first ascii line\r\nsecond ascii line\r\n");
  const std::vector<Step> steps = {
      {"MAIN>", "WORK<Enter>"},
      {"WS>", "zup UPZ.BIN<Enter>"},
      {"(T/B)?", "B<Enter>"},
      {"upload of UPZ.BIN now.", "<Esc>16UPZ.BIN<Enter>"},   // 6 - Zmodem
      {"WS>", "ybup UPY.BIN<Enter>"},
      {"(Y/N)?", "N<Enter>"},
      {"upload of UPY.BIN now.", "<Esc>14UPY.BIN<Enter>"},   // 4 - Ymodem-Batch
      {"WS>", "yup UPX.BIN<Enter>"},
      {"(Y/N)?", "N<Enter>"},
      {"upload of UPX.BIN now.", "<Esc>13UPX.BIN<Enter>"},   // 3 - Ymodem (Xmodem1K)
      {"WS>", "ZD DLZ.BIN<Enter>"},
      {"Ok, sending DLZ.BIN", "<Esc>26"},                    // no name: the sender's
      {"WS>", "YBD DLY.BIN<Enter>"},
      {"Ok, sending DLY.BIN", "<Esc>24"},
      {"WS>", "YD DLX.BIN<Enter>"},
      {"Ok, sending DLX.BIN", "<Esc>23DLX.BIN<Enter>"},
      {"WS>", "<Ctrl-Z>"},
      {"MAIN>", "MAIL<Enter>"},
      {"MAIL>", "send /NOCC<Enter>"},
      {"To:", "JSMITH<Enter>"},
      {"Subj:", "Ascii upload<Enter>"},
      {"CTRL/C to quit:", "<Esc>17NOTE.TXT<Enter>"},  // 7 - Ascii
      {"second ascii line", "<Ctrl-Z>"},
      {"Message sent", "<Esc>4"},
  };
  run(steps);

  EXPECT_EQ(read_file(ws_ + "UPZ.BIN"), up_z);
  EXPECT_EQ(read_file(ws_ + "UPY.BIN"), up_y);
  EXPECT_EQ(read_file(ws_ + "UPX.BIN"), up_x);
  EXPECT_EQ(read_file("DLZ.BIN"), dl_z);
  EXPECT_EQ(read_file("DLY.BIN"), dl_y);
  EXPECT_EQ(read_file("DLX.BIN"), dl_x);
  std::string mail = read_file(state_ + "/mail/JSMITH.json");
  EXPECT_NE(mail.find("first ascii line\\nsecond ascii line"), std::string::npos) << mail;
  EXPECT_NE(read_file(state_ + "/log.txt").find("Bye"), std::string::npos);
}

TEST_F(Realtime, SwitchesAndKeysOfTheSession) {
  write_file(ws_ + "HIDDEN.TXT", "hidden-words\n");
  write_file(ws_ + "SHOWN.TXT", "shown-words\n");
  write_file(ws_ + "COLOUR.TXT", "\033[2J\033[5;20H\033[7mon the emulator\033[m\n");
  const std::vector<Step> steps = {
      {"MAIN>", "WORK<Enter>"},
      {"WS>", "<Alt-L>type HIDDEN.TXT<Enter>"},
      {"hidden-words", "<Alt-L>type SHOWN.TXT<Enter>"},
      {"shown-words", "<Esc><Esc>"},                  // Esc in the options beeps and returns
      {"WS>", "<Esc>27"},                             // Ascii download: the capture is on
      {"capturing session.", "<Alt-N>noted online<Esc><Alt-V>type COLOUR.TXT<Enter>"},
      {"on the emulator", "<Alt-V>/<Enter>"},
      {"WS>", "<Esc>4"},
  };
  run(steps);
  ASSERT_EQ(user.beeps.size(), steps.size());
  EXPECT_EQ(user.beeps[4] - user.beeps[3], 1);   // the Esc in the options
  // The emulator drew on the whole screen; switched off, the online window
  // is back, with the prompt the host gave.
  EXPECT_NE(user.screens[6].find("on the emulator"), std::string::npos);
  EXPECT_EQ(user.screens[6].find("ONLINE"), std::string::npos);
  EXPECT_NE(user.screens[7].substr(0, 300).find("ONLINE"), std::string::npos) << user.screens[7];

  const std::vector<std::string> want = {" Log OFF", " Log ON"};
  EXPECT_EQ(user.statuses, want);
  EXPECT_NE(read_file("NOTEPAD.TXT").find("noted online"), std::string::npos);   // Alt-N in the session
  EXPECT_EQ(app.vt100_on, 0);
  std::string captured = read_file("SESSION.TMP");
  EXPECT_EQ(captured.find("hidden-words"), std::string::npos);
  EXPECT_NE(captured.find("shown-words"), std::string::npos);
  EXPECT_NE(user.transcript.find("SESSION.TMP is already capturing session."), std::string::npos);
  // What the emulator showed is captured as text, without its sequences.
  EXPECT_NE(captured.find("on the emulator"), std::string::npos);
  EXPECT_EQ(captured.find('\033'), std::string::npos);
}

}  // namespace
