// The status line, the shared dialogs and the colour set-up.
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/status.h"
#include "store/mailbox.h"
#include "tests/shell/shell_fixture.h"

TEST_F(ShellTest, StatusMessageLeavesNothingOfTheLastAndSparesFreeAndClock) {
  start_shell();
  kit_clock_refresh();
  status_show("A rather long message that fills the columns up to 51");
  status_show("Short");
  std::string row = screen_row(24);
  EXPECT_EQ(row.substr(0, 52), "Short" + std::string(47, ' '));
  EXPECT_EQ(row.substr(56, 11), "583680 free");
  EXPECT_EQ(row.substr(72, 8), "06:53:49");
  notify_status("from below");   // the lower modules' messages land here too
  EXPECT_EQ(screen_row(24).substr(0, 10), "from below");
  // One too long for its columns is cut at them.
  notify_status("Import stopped: /home/user/mail/saved-from-the-last-week.txt: Input/output error");
  row = screen_row(24);
  EXPECT_EQ(row.substr(0, 52), "Import stopped: /home/user/mail/saved-from-the-last-");
  EXPECT_EQ(row.substr(56, 11), "583680 free");
  EXPECT_EQ(row.substr(72, 8), "06:53:49");
}

TEST_F(ShellTest, FreeFigureIsTheBudgetLeftAndStopsBeforeTheClock) {
  start_shell();
  kit_clock_refresh();
  for (long budget : {kDosMemoryMax, 1000L}) {
    dos_set_memory_budget(budget);
    free_memory_show();
    std::string figure = std::to_string(budget) + " free";
    std::string row = screen_row(24);
    EXPECT_EQ(row.substr(56, 16), figure + std::string(16 - figure.size(), ' ')) << budget;
    EXPECT_EQ(row.substr(72, 8), "06:53:49");
  }
  dos_set_memory_budget(4096);
  void* block = dos_mem_alloc(1000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(dos_free_memory(), 3096);
  EXPECT_EQ(dos_mem_alloc(3097), nullptr);   // more than is left
  dos_mem_free(block);
  EXPECT_EQ(dos_free_memory(), 4096);
}

TEST_F(ShellTest, HoldQueuesTheKeyAndEscBeforeF1) {
  start_shell();
  status_show("Something failed");
  keys("<F1>");
  status_hold();
  EXPECT_EQ(kit_get_key(), kKeyEsc);
  EXPECT_EQ(kit_get_key(), kKeyF1);
  EXPECT_EQ(screen_row(24).substr(0, 16), std::string(16, ' '));
  keys("x");
  status_show_hold("Look");
  EXPECT_EQ(kit_get_key(), 'x');
}

TEST_F(ShellTest, MinimumLengthCheckBeepsAndSays) {
  start_shell();
  EXPECT_EQ(status_min_length("abcd", 4), 0);
  EXPECT_EQ(status_min_length("abc", 4), 1);
  EXPECT_EQ(kit_beep_count(), 1);
  EXPECT_EQ(screen_row(24).substr(0, 33), "Please use at least 4 characters.");
  app.quiet = 1;
  beep_times(3);
  EXPECT_EQ(kit_beep_count(), 1);
}

TEST_F(ShellTest, YesNoAnswers) {
  start_shell();
  struct Case {
    const char* keys;
    int answer;
  } cases[] = {{"<Enter>", 0}, {"<Enter>", 0},   // however the last one was answered
               {"<Esc>", 0}, {"<Left><Enter>", 1}, {"y", 1}, {"<Left><Right><Enter>", 0}};
  for (const Case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(ask_yes_no("Sure?"), c.answer) << c.keys;
    EXPECT_EQ(dialog_answer, c.answer) << c.keys;
    EXPECT_EQ(screen_row(7).substr(20, 10), std::string(10, ' ')) << "box closed after " << c.keys;
  }
}

TEST_F(ShellTest, QuestionInABoxTellsEscFromNo) {
  start_shell();
  int w = question_box_open(6, 10, 13, 68);
  struct Case {
    const char* keys;
    int answer;
  } cases[] = {{"<Enter>", 0}, {"<Esc>", -1}, {"y", 1}, {"<Enter>", 0}};
  for (const Case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(ask_in_box(w, 58, "Turn it ON?"), c.answer) << c.keys;
  }
  keys("<Dump><Esc>");
  ask_in_box(w, 58, "Short?");   // a later question leaves nothing of the last
  EXPECT_EQ(take_screens()[0].find("Turn"), std::string::npos);
  win_close(w);
}

TEST_F(ShellTest, MessageStaysUntilTheNextKeyTyped) {
  start_shell();
  status_show("Done.");
  kit_push_key(kKeyEsc);
  menu_run(shell_menus.utilities);   // opened and left by a queued key: no help line
  EXPECT_EQ(screen_row(24).substr(0, 6), "Done. ");
  keys("<Down><Esc>");
  menu_run(shell_menus.utilities);
  EXPECT_EQ(screen_row(24).substr(0, 36), "Review results of most recent login ");
}

TEST_F(ShellTest, QuickYesNoTakesOnlyYesOrNo) {
  start_shell();
  int w = win_open(8, 1, 22, 78, "", kWinFrame | kWinShown, 0, 0, 1, ' ');
  keys("x<Esc><Enter>Y");
  EXPECT_EQ(quick_yes_no("Save Settings?"), 1);
  EXPECT_EQ(screen_row(9).substr(2, 14), "Save Settings?");
  EXPECT_EQ(video.cells[9][2].attr, 0x70);
  keys("n");
  EXPECT_EQ(quick_yes_no("Save Settings?"), 0);
  win_close(w);
}

TEST_F(ShellTest, PromptsAnswerIntoTheLineBuffer) {
  start_shell();
  keys("   <Enter>");
  EXPECT_EQ(prompt_line("Search for:"), 1);   // only blanks: beep, cancelled
  EXPECT_EQ(kit_beep_count(), 1);
  keys("abc<Esc>");
  EXPECT_EQ(prompt_line("Search for:"), 1);
  keys("find me  <Enter>");
  EXPECT_EQ(prompt_line("Search for:"), 0);
  EXPECT_STREQ(words.line, "find me");
  keys("ABCDEFGHIJKLMNOP<Enter>");
  EXPECT_EQ(prompt_line("What MENU?"), 0);
  EXPECT_STREQ(words.line, "ABCDEFGHIJKL");   // twelve characters at most
  keys("<Enter>");
  EXPECT_EQ(prompt_date("Since:", 0), 0);
  EXPECT_STREQ(words.line, "00/00/00");
  keys("1399<Enter><Home>1231<Enter>");   // month 13 refused with a beep
  EXPECT_EQ(prompt_date("Since:", 1), 0);
  EXPECT_STREQ(words.line, "12/31/00");
  EXPECT_EQ(kit_beep_count(), 1 + 4 + 1);   // blanks; the four letters past 12; month 13
}

TEST_F(ShellTest, MonochromeRuleWhitensTheColoursKeepsBrightAndBlink) {
  video_use_monochrome(1);
  screen_setup();
  const KitColours& k = kit_colours;
  for (int c : {k.green, k.cyan, k.red, k.magenta, k.brown}) EXPECT_EQ(c, 7);
  EXPECT_EQ(k.blue, 1);
  EXPECT_EQ(kit_defaults.field, 0x70);
  EXPECT_EQ(kit_defaults.field_active, 0x07);
  EXPECT_EQ(kit_attr(k.red + k.bright + k.blink, k.cyan), 0x7F + 0x80);
  EXPECT_EQ(kit_colour_sets[3].text, 0x70);   // black on cyan becomes black on white
  video_use_monochrome(0);
  screen_setup();
  EXPECT_EQ(kit_colours.red, 4);
  EXPECT_EQ(kit_colour_sets[3].text, 0x30);
}

TEST_F(ShellTest, AlternateColourSet) {
  app.colour_set = 1;
  screen_setup();
  EXPECT_EQ(kit_colour_sets[1].text, 0x07);
  app.colour_set = 0;
  screen_setup();
  EXPECT_EQ(kit_colour_sets[1].text, 0x17);
}

TEST_F(ShellTest, WindowsThatCannotOpenAreFatal) {
  for (int i = 0; i < kMaxWindows; i++) win_open(0, 0, 1, 1, "", 0, 0, 0, 0, ' ');
  EXPECT_EXIT(main_window_open(), ::testing::ExitedWithCode(1), "TERMINAL ERROR: Unable to open main_win.  Aborting");
  EXPECT_EXIT(ask_yes_no("?"), ::testing::ExitedWithCode(1), "TERMINAL ERROR: Unable to open yes_or_no.  Aborting");
  EXPECT_EXIT(prompt_line("?"), ::testing::ExitedWithCode(1), "TERMINAL ERROR: Out of memory in stub function");
}

TEST_F(ShellTest, StatusAreaShowsMailAndSigCounts) {
  cfg->SigCount = 13;
  for (int i = 0; i < 13; i++) {
    snprintf(cfg->SigName[i], 20, "SIG%02d", i);
    cfg->SigNewCount[i] = int16_t(i + 1);
  }
  start_shell();
  EXPECT_EQ(screen_row(10).substr(19, 33), "   1 NEW Messages in SIG00 SIG   ");
  EXPECT_EQ(screen_row(20).substr(19, 30), "  11 NEW Messages in SIG10 SIG");   // row 19 of the window
  EXPECT_EQ(screen_row(21).substr(19, 10), std::string(10, ' '));   // no room for more
  mailbox.unread_count = 1;
  status_area_refresh();
  EXPECT_EQ(screen_row(9).substr(24, 30), " You have 1 new MAIL message  ");
  EXPECT_EQ(screen_row(20).substr(19, 30), "  10 NEW Messages in SIG09 SIG");
}
