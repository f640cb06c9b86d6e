// The global Alt keys at the main menu.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app.h"
#include "platform/clock.h"
#include "shell/hot_keys.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr int kAlt = 256;

// The switches flip and leave the status line clear after their second;
// the keys of what is not built yet say so.  (The switches' own messages
// are checked in a real-time session, tests/terminal.)
TEST_F(ShellTest, HotKeysSwitchOrSayTheyAreNotAvailable) {
  start_shell();
  clock_use_manual(0);   // the switches' second passes at once
  const struct {
    int scan;
    int log_off, vt100_on;
    const char* shown;
  } cases[] = {
      {0x26, 1, 0, ""}, {0x26, 0, 0, ""}, {0x2F, 0, 1, ""}, {0x2F, 0, 0, ""},
      {0x31, 0, 0, " This function is not available yet."},   // Alt-N
      {0x7C, 0, 0, " This function is not available yet."},   // Alt-5
      {0x21, 0, 0, " This function is not available yet."},   // Alt-F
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
