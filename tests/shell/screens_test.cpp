// Whole screens compared with golden files.
#include <cstring>

#include "core/settings.h"
#include "kit/kit.h"
#include "platform/video.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_menu.h"
#include "shell/sig_picker.h"
#include "shell/sig_topics.h"
#include "shell/toggles.h"
#include "store/mailbox.h"
#include "tests/shell/shell_fixture.h"

namespace {

void two_sigs() {
  cfg->SigCount = 2;
  strcpy(cfg->SigName[0], "IBMPRO Forum");
  strcpy(cfg->SigName[1], "MACINTOSH");
  cfg->SigNewCount[0] = 12;
  cfg->SigNewCount[1] = 0;
  strcpy(cfg->Courtesy, "Dial-Up Friends");
  strcpy(cfg->Username, "JSMITH");
  mailbox.unread_count = 3;
}

}  // namespace

TEST_F(ShellTest, MainWindowAndBar) {
  two_sigs();
  start_shell();
  keys("<Dump><Esc>");
  main_menu_run();
  expect_golden(take_dumps(), "main_window");
}

TEST_F(ShellTest, CommunicationsPullDown) {
  two_sigs();
  start_shell();
  keys("c<Dump><Esc><Esc>");
  main_menu_run();
  expect_golden(take_dumps(), "communications");
}

TEST_F(ShellTest, FirstRunSettingsDialog) {
  start_shell();
  keys("<Dump><Esc>n");
  settings_dialog(1);
  expect_golden(take_dumps(), "settings_first_run");
}

TEST_F(ShellTest, SharedDialogs) {
  start_shell();
  keys("<Dump><Enter>");
  EXPECT_EQ(ask_yes_no("PURGE ALL MESSAGES?"), 0);
  expect_golden(take_dumps(), "yes_no");
  keys("<Dump><Enter>");
  notice_ok("The download directory does not exist.");
  expect_golden(take_dumps(), "notice");
  keys("notepad<Dump><Enter>");
  EXPECT_EQ(prompt_line("Enter Program Name:"), 0);
  expect_golden(take_dumps(), "prompt");
  keys("0704<Dump><Enter>");
  EXPECT_EQ(prompt_date("Read messages since:", 0), 0);
  expect_golden(take_dumps(), "date_prompt");
}

TEST_F(ShellTest, MonochromeScreen) {
  video_use_monochrome(1);
  screen_setup();
  two_sigs();
  start_shell();
  keys("c<Dump><Esc><Esc>");
  main_menu_run();
  expect_golden(take_dumps(), "monochrome");
  video_use_monochrome(0);
  screen_setup();
}

TEST_F(ShellTest, SigScreens) {
  strcpy(cfg->Username, "JSMITH");
  install_sig("IBMPRO Forum", {"Games", "Games Misc", "Utilities"});
  install_sig("MACINTOSH");
  start_shell();
  keys("<Down><Dump><Esc>");
  sig_pick(0);
  expect_golden(take_dumps(), "sig_picker");
  current_sig = 0;
  sig_record_load();
  keys("<Dump><Esc>");
  topic_pick(kTopicPlain);
  expect_golden(take_dumps(), "topic_picker");
  // The SIG menu, its options, the download method answered No, the RANGE box.
  keys("o<Dump>s<Enter><Right><Enter><Dump><Down><Down><Enter>100<Enter><Dump><Esc><Esc>");
  sig_item_action(0);
  expect_golden(take_dumps(), "sig_options");
  sig_options_load(0);
  keys("<Dump><Esc>");
  update_catalog_action(0);
  expect_golden(take_dumps(), "update_topics");
}
