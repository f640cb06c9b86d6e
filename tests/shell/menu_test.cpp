// The menu tree, its key filter and its switches.
#include <cstring>
#include <set>

#include "core/app.h"
#include "core/settings.h"
#include "kit/kit.h"
#include "platform/video.h"
#include "shell/menus.h"
#include "shell/reader_items.h"
#include "shell/toggles.h"
#include "store/sigs.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Which menus waited for a key, and the bar's item when it did.
std::set<int> menus_seen;
std::string bar_row;   // screen row 6 while the bar waits
void watch_menus() {
  int m = menu_running();
  menus_seen.insert(m);
  if (m != shell_menus.main_bar) return;
  bar_row.clear();
  for (int c = 0; c < kVideoCols; c++) bar_row += char(video.cells[6][c].ch);
}

void add_sigs(int n) {
  cfg->SigCount = int16_t(n);
  for (int i = 0; i < n; i++) {
    snprintf(cfg->SigName[i], 20, "SIG%02d Forum", i);
    cfg->SigFlags[i] = kSigOn;
  }
}

class MenuTree : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    menus_seen.clear();
    bar_row.clear();
  }
  void watch() { kit_set_idle_hook(watch_menus); }
};

}  // namespace

TEST_F(MenuTree, BarLaysOutUnderItsPullDowns) {
  start_shell();
  watch();
  keys("<Esc>");
  main_menu_run();
  // Each pull-down's frame sits one column before its title on the bar.
  const std::string& bar = bar_row;
  EXPECT_EQ(bar.find("Communications"), size_t(menu_col(shell_menus.comms) + 1));
  EXPECT_EQ(bar.find("Utilities"), size_t(menu_col(shell_menus.utilities) + 1));
  EXPECT_EQ(bar.find("Email"), size_t(menu_col(shell_menus.email) + 1));
  EXPECT_EQ(bar.find("SIGS"), size_t(menu_col(shell_menus.sigs) + 1));
}

TEST_F(MenuTree, SigsPullDownFollowsTheTable) {
  struct Case {
    int sigs, row;
    const char* help;
  } cases[] = {{0, 7, " Select UTILITIES to install new SIGS"}, {16, 7, " SIGS Forums & Databases"},
               {17, 3, " SIGS Forums & Databases"}, {20, 0, " SIGS Forums & Databases"},
               {25, 0, " SIGS Forums & Databases"}};
  for (const Case& c : cases) {
    menu_reset();
    menu_tree_reset();
    add_sigs(c.sigs);
    menu_tree_build();
    EXPECT_EQ(menu_row(shell_menus.sigs), c.row) << c.sigs;
    EXPECT_EQ(menu_item_count(shell_menus.sigs), c.sigs);
    EXPECT_STREQ(menu_item_help(shell_menus.main_bar, 4), c.help) << c.sigs;
  }
}

TEST_F(MenuTree, ArrowsMoveBetweenPullDownsLikeOneBar) {
  start_shell();
  watch();
  keys("e<Right>");      // Email, then Right: the SIGS pull-down opens
  keys("<Dump><Right>"); // Right on SIGS: the bar moves to Quit, nothing opens
  keys("<Dump><Left>");  // Left on the bar: back to SIGS (no pull-down opened)
  keys("<Esc>");
  main_menu_run();
  EXPECT_TRUE(menus_seen.count(shell_menus.sigs));
  EXPECT_TRUE(menus_seen.count(shell_menus.main_bar));
  std::string screens = take_dumps();
  EXPECT_NE(screens.find("Quit"), std::string::npos);
  EXPECT_EQ(menu_current_item(shell_menus.main_bar), 4);
}

TEST_F(MenuTree, LeftFromCommunicationsOpensSettingsDialogPreview) {
  strcpy(cfg->Username, "JSMITH");
  first_run_state = 0;
  start_shell();
  watch();
  // Left from Communications: the bar moves to Settings and Enter runs its
  // dialog, which shows the values; Right there goes back to Communications.
  keys("c<Left><Dump><Right><Dump><Esc><Esc>");
  main_menu_run();
  std::string screens = take_dumps();
  size_t second = screens.find("\n\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(screens.substr(0, second).find("DEFAULT SETTINGS"), std::string::npos);
  EXPECT_NE(screens.substr(0, second).find("JSMITH"), std::string::npos);
  EXPECT_NE(screens.substr(second).find("AutoLogin"), std::string::npos);
  EXPECT_EQ(screens.substr(second).find("DEFAULT SETTINGS"), std::string::npos);
}

TEST_F(MenuTree, SessionKeysWorkFromTheBarAndFromAnyPullDown) {
  struct Case {
    const char* keys;
    int kind, stay;
  } cases[] = {
      {"<F1>", 0, 0},          {"<F2>", 1, 1},          {"<F4>", 2, 1},          {"<F5>", 0, 1},
      {"c<F1>", 0, 0},         {"u<F2>", 1, 1},         {"c<F5>", 0, 1},
      {"c<Down><Down><Down><Down><Enter><F1>", 0, 0},   // from the protocols submenu
  };
  start_shell();
  for (const Case& c : cases) {
    app.session_requested = app.session_kind = app.stay_online = 0;
    keys(c.keys);
    run_main_loop(6);
    EXPECT_EQ(app.session_requested, 1) << c.keys;
    EXPECT_EQ(app.session_kind, c.kind) << c.keys;
    EXPECT_EQ(app.stay_online, c.stay) << c.keys;
    EXPECT_EQ(kit_keys_queued(), 0) << c.keys;
  }
}

TEST_F(MenuTree, AutoLoginItemAndHotKeysRunTheirItems) {
  start_shell();
  keys("c<Enter>");   // AutoLogin by its item
  run_main_loop(4);
  EXPECT_EQ(app.session_requested, 1);
  app.session_requested = 0;
  keys("c<F4><Enter>");   // F4 runs Conference; the area selector opens; Enter picks MAIN
  run_main_loop(4);
  EXPECT_EQ(app.conference_area, 0);
  EXPECT_EQ(app.session_requested, 1);
  EXPECT_EQ(app.session_kind, 2);
}

TEST_F(MenuTree, FunctionKeysSixToNineBeepInPullDowns) {
  start_shell();
  keys("c<F6><F9><Esc><Esc>");
  main_menu_run();
  EXPECT_EQ(kit_beep_count(), 2);
}

TEST_F(MenuTree, EmailMasterSwitchClearsItsMailSwitches) {
  cfg->SessionFlags = kEmailMaster | kRetrieveMail | kSendMail | kSigMaster | 0x40;
  session_switches_load();
  start_shell();
  // Communications; down to "Email Master Switch"; toggle it off, then on.
  keys("c<Down><Down><Down><Down><Down><Enter><Dump><Enter><Esc><Esc>");
  main_menu_run();
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_EQ(cfg->SessionFlags, kEmailMaster | kSigMaster | 0x40);
  EXPECT_EQ(session_switches.send_mail, 0);
  EXPECT_EQ(session_switches.retrieve_mail, 0);
  std::string first = take_dumps();
  const std::string mark = "\xC2\xBB";   // the mark, as UTF-8 in the dump
  EXPECT_NE(first.find("  Email Master Switch"), std::string::npos);
  EXPECT_NE(first.find("  OK to Send New Mail"), std::string::npos);
  EXPECT_NE(first.find(mark + "SIG Master Switch"), std::string::npos);
}

TEST_F(MenuTree, ProtocolChoiceIsARadioButton) {
  cfg->Protocol = 4;
  start_shell();
  keys("c<Down><Down><Down><Down><Enter><Enter><Esc><Esc><Esc>");   // Xmodem
  main_menu_run();
  EXPECT_EQ(int(cfg->Protocol), 1);
  EXPECT_EQ(protocol_marks[1] + protocol_marks[2] + protocol_marks[4] + protocol_marks[5], 1);
  // The menus open where they were left: on the protocols item and on Xmodem.
  keys("c<Enter><Up><Enter><Up><Enter><Esc><Esc><Esc>");   // Zmodem, then Ymodem-Batch
  main_menu_run();
  EXPECT_EQ(int(cfg->Protocol), 5);
  EXPECT_EQ(protocol_marks[4], 0);
  EXPECT_EQ(protocol_marks[5], 1);
}

TEST_F(MenuTree, AutoPrintToggle) {
  start_shell();
  int before = cfg->AutoPrint;
  keys("c<End><Up><Enter><Esc><Esc>");
  main_menu_run();
  EXPECT_EQ(cfg->AutoPrint, before ? 0 : 1);
}

TEST_F(MenuTree, SigOptionsPackWithTheirRules) {
  add_sigs(2);
  start_shell();
  current_sig = 1;
  sig_options_load(1);
  // Scheduled on; "Update Database Catalog..." refuses with a beep.
  keys("<Enter><Down><Down><Down><Down><Down><Enter><Esc>");
  menu_run(shell_menus.sig_options);
  EXPECT_EQ(cfg->SigFlags[1], kSigOn | kSigScheduled);
  EXPECT_EQ(kit_beep_count(), 1);
  sig_options[0] = 0;   // a SIG that is off stores every option off
  sig_options_store(1);
  EXPECT_EQ(cfg->SigFlags[1], 0);
}

// What the reader was opened with, by the program's entry.
struct ReaderCall {
  std::string file, title;
  int mode = -1;
  long start = -1;
  int calls = 0;
};
ReaderCall reader_call;

int record_reader(const char* file, const char* title, int mode, long start) {
  reader_call = ReaderCall{file, title, mode, start, reader_call.calls + 1};
  return 0;
}

TEST_F(MenuTree, ReaderItemsOpenTheReaderOnTheSigsForum) {
  add_sigs(1);
  write_file("SIG00.FRM", "\r\n");
  reader_call = ReaderCall{};
  reader_install(record_reader);
  start_shell();
  cfg->SigDiskPtr[0] = 4321;
  keys("s<Enter><Enter><Enter><Esc><Esc><Esc>");   // the SIG's first reader item
  main_menu_run();
  reader_install(nullptr);
  EXPECT_EQ(reader_call.calls, 1);
  EXPECT_EQ(reader_call.file, "SIG00.FRM");
  EXPECT_EQ(reader_call.mode, 0);   // read from the marker
  EXPECT_EQ(reader_call.start, 4321);
}

TEST_F(MenuTree, ReaderItemsRefuseWithoutTheForumFile) {
  add_sigs(1);
  start_shell();
  keys("s<Enter>");   // S only moves (Settings, SIGS); Enter opens the SIGS pull-down
  keys("<Enter><Enter><Dump>x<Esc><Esc><Esc>");   // the SIG, its first reader item
  main_menu_run();
  std::string screens = take_dumps();
  EXPECT_NE(screens.find(" No messages on file from SIG00 Forum Forum!"), std::string::npos);
  EXPECT_EQ(kit_beep_count(), 1);
}

TEST_F(MenuTree, QuitSavesAndEndsWithCodeZero) {
  start_shell();
  first_run_state = 0;
  EXPECT_EXIT(
      {
        cfg->Protocol = 2;
        settings_dirty = 1;
        keys("cq");   // Q inside a pull-down quits
        main_menu_run();
        exit(9);
      },
      ::testing::ExitedWithCode(0), "");
  settings_load();
  EXPECT_EQ(int(cfg->Protocol), 2);
}

TEST_F(MenuTree, F10OnTheBarQuits) {
  start_shell();
  EXPECT_EXIT(
      {
        keys("<F10>");
        main_menu_run();
        exit(9);
      },
      ::testing::ExitedWithCode(0), "");
}
