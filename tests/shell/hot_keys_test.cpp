// The global Alt keys at the main menu.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app.h"
#include "platform/clock.h"
#include "shell/hot_keys.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr int kAlt = 256;

// The switches flip and leave the status line clear after their second.
// (Their own messages are checked in a real-time session, tests/terminal.)
TEST_F(ShellTest, HotKeysSwitchTheLogAndTheEmulator) {
  start_shell();
  clock_use_manual(0);   // the switches' second passes at once
  const struct {
    int scan;
    int log_off, vt100_on;
    const char* shown;
  } cases[] = {
      {0x26, 1, 0, ""}, {0x26, 0, 0, ""}, {0x2F, 0, 1, ""}, {0x2F, 0, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hot_key(kAlt + c.scan), 1) << c.scan;
    EXPECT_EQ(app.log_off, c.log_off) << c.scan;
    EXPECT_EQ(app.vt100_on, c.vt100_on) << c.scan;
    std::string want = c.shown + std::string(40 - strlen(c.shown), ' ');
    EXPECT_EQ(screen_row(24).substr(0, 40), want) << c.scan;
  }
  EXPECT_EQ(hot_key(kAlt + 0x3B), 0);   // F1 is not one
  EXPECT_EQ(hot_key('p'), 0);
  clock_use_real();
}

// Alt-N and Alt-1 .. Alt-5 edit the notepads, kept when the editor is
// left; Alt-F lists the files a pattern matches.
TEST_F(ShellTest, NotepadsAndTheFileListFromAnywhere) {
  start_shell();
  write_file("NOTEPAD5.TXT", "older\r\n\x1a");
  keys("a note<Esc>");
  EXPECT_EQ(hot_key(kAlt + 0x31), 1);   // Alt-N
  keys("<End> and more<Esc>");
  EXPECT_EQ(hot_key(kAlt + 0x7C), 1);   // Alt-5
  EXPECT_NE(read_file("NOTEPAD.TXT").find("a note"), std::string::npos);
  EXPECT_NE(read_file("NOTEPAD5.TXT").find("older and more"), std::string::npos);
  EXPECT_FALSE(file_exists("NOTEPAD1.TXT"));

  keys("NOTE*.TXT<Enter><Dump><Esc>");
  EXPECT_EQ(hot_key(kAlt + 0x21), 1);   // Alt-F
  std::string listed = take_dumps();
  EXPECT_NE(listed.find("NOTEPAD5.TXT"), std::string::npos) << listed;
  EXPECT_NE(listed.find("NOTEPAD.TXT"), std::string::npos);
}

// Alt-P starts the program with the words typed and no command processor:
// a ';' is only a character of a word.
TEST_F(ShellTest, AltPRunsTheProgramWithItsWords) {
  start_shell();
  keys("touch MADE.TXT;touch NOT.TXT<Enter>");
  EXPECT_EQ(hot_key(kAlt + 0x19), 1);
  EXPECT_TRUE(file_exists("MADE.TXT;touch"));
  EXPECT_TRUE(file_exists("NOT.TXT"));
  EXPECT_FALSE(file_exists("MADE.TXT"));
  keys("<Esc>");
  EXPECT_EQ(hot_key(kAlt + 0x19), 1);   // Esc at the prompt: nothing runs
}

}  // namespace
