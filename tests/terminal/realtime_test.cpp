// tests/terminal/realtime_test.cpp -- a whole real-time session against the
// test service through the modem emulator, with a scripted user at the
// keyboard: transfers both ways from the online options with every kind of
// protocol and Ascii, the capture and VT100 switches, Esc in the options,
// a notepad key and the logoff.  The user types each step when the text
// it waits for has come (on the session screen, or on the emulator's
// screen while VT100 is on); the transfers are checked on the service's side.
#include <gtest/gtest.h>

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
#include "tests/terminal/scripted_user.h"

namespace {

std::string bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 16);
  }
  return s;
}

class Realtime : public ServiceSession {};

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
