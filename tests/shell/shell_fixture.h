// tests/shell/shell_fixture.h -- the shell started as the program starts it,
// headless, in a scratch directory, with a fixed clock and memory figure.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "store/sigs.h"
#include "tests/support/scratch.h"

class ShellTest : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The menu tree, main window, status line and pick lists, as at start-up.
  void start_shell();
  static void keys(const char* notation);
  // The screens appended by the <Dump> keys so far, then forgotten.
  static std::string take_dumps();
  // The same, one text of 25 rows (no attributes) per screen.
  static std::vector<std::string> take_screens();
  // Compares a screen with tests/shell/golden/<name>.txt (ORVIK_UPDATE_GOLDEN=1 rewrites it).
  static void expect_golden(const std::string& screen, const char* name);
  static std::string screen_row(int row);
  // Runs the main bar as the main loop does, until it asks for a session (at most n passes).
  static void run_main_loop(int passes);
  // A SIG as "Add New SIG" leaves it, but with its topic list already
  // fetched ("Update Topic List" off), and these topics; before start_shell.
  static void install_sig(const char* name, std::initializer_list<const char*> topics = {});
  static sig_record record_on_disk(int index);   // record `index` of SIGS.DAT
};
