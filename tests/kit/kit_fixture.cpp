#include "tests/kit/kit_fixture.h"

#include "core/app.h"
#include "kit/kit.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

uint16_t out_of_keys() { throw std::runtime_error("the test ran out of keys"); }

}  // namespace

void KitTest::SetUp() {
  app_reset();
  video_reset();
  keyboard_reset();
  keyboard_set_headless(1);
  keyboard_set_end_handler(out_of_keys);
  kit_colours_reset();
  win_reset();
  kit_keys_reset();
  menu_reset();
  form_reset();
  picklist_reset();
}

void KitTest::keys(const char* notation) { ASSERT_EQ(keyboard_feed(notation), 0) << notation; }

std::string KitTest::screen_row(int row) {
  std::string s;
  for (int c = 0; c < kVideoCols; c++) s += char(video.cells[row][c].ch);
  return s;
}
