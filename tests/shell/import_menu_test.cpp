// The Import Options items: a file the user names, as mail, as a SIG's
// forum messages or as its database catalog.
#include <string>

#include "core/settings.h"
#include "kit/kit.h"
#include "kit/menu.h"
#include "shell/menus.h"
#include "tests/shell/shell_fixture.h"

namespace {

const char* const kForumFile =
    "PC Compatibles FORUM> READ NEW NS\r\n"
    "108 17-DEC-2026 Software 10:17\r\nEditors\r\nFrom: BOB  To: ALICE\r\n\r\nThe red one.\r\n-*-\r\n"
    "PC Compatibles FORUM> ";

class ImportMenu : public ShellTest {};

}  // namespace

// Forum Messages: the SIG picker, then the file's name; the messages go
// into the chosen SIG's forum file and the file stays.
TEST_F(ImportMenu, ForumMessagesIntoTheChosenSig) {
  install_sig("AMIGA Users");
  install_sig("PC Compatibles");
  start_shell();
  write_file("saved.txt", kForumFile);
  keys("<Down><Enter><Down><Enter>saved.txt<Enter><Esc>");
  menu_run(shell_menus.import_options);
  EXPECT_EQ(read_file("PC.FRM"),
            "\r\n108 17-DEC-2026 Software 10:17\r\nEditors\r\nFrom: BOB  To: ALICE\r\n\r\nThe red one.\r\n-*-\r\n\r\n");
  EXPECT_EQ(int(cfg->SigNewCount[1]), 1);
  EXPECT_TRUE(file_exists("saved.txt"));
  EXPECT_FALSE(file_exists("AMIGA.FRM"));
}

TEST_F(ImportMenu, AMissingFileOrACancelledPickImportsNothing) {
  install_sig("PC Compatibles");
  start_shell();
  keys("<Down><Down><Enter><Enter>nothere.txt<Enter><Esc>");   // Database Files
  menu_run(shell_menus.import_options);
  EXPECT_EQ(screen_row(24).substr(0, 16), " File not found.");
  EXPECT_EQ(kit_beep_count(), 1);
  EXPECT_FALSE(file_exists("PC.DBS"));

  write_file("saved.txt", kForumFile);
  keys("<Down><Enter><Esc><Esc><Esc>");   // Esc in the SIG picker, a key for the held message
  menu_run(shell_menus.import_options);
  EXPECT_FALSE(file_exists("PC.FRM"));
}
