#include "tests/shell/shell_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

constexpr const char* kDumpFile = "screens.txt";

uint16_t out_of_keys() { throw std::runtime_error("the test ran out of keys"); }

}  // namespace

void ShellTest::SetUp() {
  ScratchDir::SetUp();
  setenv("ORVIK_HEADLESS", "1", 1);
  setenv("TZ", "UTC", 1);
  tzset();
  clock_set_wall(time_t(1000000000) + 5 * 3600 + 7 * 60 + 9);   // 01:46:40 + 5h07m09s
  app_reset();
  notify_reset();
  video_reset();
  keyboard_reset();
  win_reset();
  kit_keys_reset();
  menu_reset();
  form_reset();
  picklist_reset();
  status_line_reset();
  main_window_reset();
  dialogs_reset();
  settings_dialog_reset();
  sig_pickers_reset();
  menu_tree_reset();
  mailbox_reset();
  sig_table_reset();
  settings_load();
  mailbox_startup();
  screen_setup();
  keyboard_set_headless(1);
  keyboard_set_end_handler(out_of_keys);
  keyboard_set_dump_path(kDumpFile);
  dos_set_memory_budget(583680);
}

void ShellTest::TearDown() {
  clock_set_wall(0);
  ScratchDir::TearDown();
}

void ShellTest::start_shell() {
  menu_tree_build();
  main_window_open();
  status_line_create();
  settings_picklists_create();
  sig_pickers_create();
  status_area_refresh();
}

void ShellTest::keys(const char* notation) { ASSERT_EQ(keyboard_feed(notation), 0) << notation; }

std::string ShellTest::take_dumps() {
  std::string text = read_file(kDumpFile);
  remove(kDumpFile);
  return text;
}

std::vector<std::string> ShellTest::take_screens() {
  // A dump is 25 rows of text, 25 rows of attributes and a blank line.
  std::vector<std::string> screens;
  std::string text = take_dumps(), screen;
  size_t at = 0;
  for (int line = 0; at < text.size(); line = (line + 1) % 51) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (line < 25) screen += text.substr(at, end - at + 1);
    if (line == 24) {
      screens.push_back(screen);
      screen.clear();
    }
    at = end + 1;
  }
  return screens;
}

void ShellTest::expect_golden(const std::string& screen, const char* name) {
  std::string path = std::string(ORVIK_GOLDEN_DIR) + "/" + name + ".txt";
  const char* update = getenv("ORVIK_UPDATE_GOLDEN");
  if (update && update[0] == '1') {
    std::ofstream(path, std::ios::binary) << screen;
    return;
  }
  std::string want = read_file(path);
  ASSERT_FALSE(want.empty()) << "no golden file " << path;
  EXPECT_EQ(screen, want) << "screen differs from " << path;
}

std::string ShellTest::screen_row(int row) {
  std::string s;
  for (int c = 0; c < kVideoCols; c++) s += char(video.cells[row][c].ch);
  return s;
}

void ShellTest::install_sig(const char* name, std::initializer_list<const char*> topics) {
  int i = cfg->SigCount;
  snprintf(cfg->SigName[i], sizeof cfg->SigName[i], "%s", name);
  current_sig = i;
  ASSERT_EQ(sig_install(), 0);
  cfg->SigFlags[i] = uint16_t(0xBF & ~kSigTopicList);
  cfg->SigCount++;
  for (const char* t : topics) topic_add(t);
  sig_record_save();
}

sig_record ShellTest::record_on_disk(int index) {
  std::string file = read_file(kSigsDat);
  sig_record r{};
  size_t at = size_t(index) * kSigRecordSize;
  if (file.size() >= at + kSigRecordSize) memcpy(&r, file.data() + at, kSigRecordSize);
  return r;
}

void ShellTest::run_main_loop(int passes) {
  for (int i = 0; i < passes && !app.session_requested; i++) main_menu_run();
}
