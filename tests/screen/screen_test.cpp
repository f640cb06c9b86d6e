// Direct-screen helpers: saved screens, scrolling, keys, tick waits.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "screen/screen.h"

namespace {

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    video_reset();
    keyboard_reset();
    keyboard_set_headless(1);
  }
  void TearDown() override { clock_use_real(); }
};

}  // namespace

TEST_F(Screen, SaveAndRestoreBringBackCellsAndCursor) {
  screen_write(5, 10, "keep me", 0x1E);
  screen_set_cursor(5, 12);
  static ScreenImage img;
  screen_save(&img);
  screen_write(5, 10, "overdrawn", 0x70);
  screen_set_cursor(0, 0);
  screen_restore(&img);
  EXPECT_EQ(video_get(5, 10).ch, 'k');
  EXPECT_EQ(video_get(5, 16).attr, 0x1E);
  EXPECT_EQ(video_get(5, 17).ch, ' ');
  int r, c;
  screen_get_cursor(&r, &c);
  EXPECT_EQ(r * 100 + c, 512);
  VideoCell rect[2 * 3];
  screen_save_rect(5, 10, 6, 12, rect);
  screen_scroll_up(0, 0, 24, 79, 0, 0x07);   // clears the screen
  screen_restore_rect(5, 10, 6, 12, rect);
  EXPECT_EQ(video_get(5, 11).ch, 'e');
  EXPECT_EQ(video_get(5, 13).ch, ' ');
}

TEST_F(Screen, ScrollDownClipsToTheScreen) {
  screen_write(23, 0, "last but one", 0x07);
  screen_scroll_down(20, 0, 30, 90, 1, 0x17);   // bottom and right past the screen
  EXPECT_EQ(video_get(24, 0).ch, 'l');
  EXPECT_EQ(video_get(20, 79).attr, 0x17);
}

TEST_F(Screen, KeysAsBiosWordsAndKitCodes) {
  ASSERT_EQ(keyboard_feed("<Alt-V>x"), 0);
  EXPECT_TRUE(screen_key_ready());
  EXPECT_TRUE(screen_key_ready());   // looking does not take it
  EXPECT_EQ(screen_bios_key(), 0x2F00);
  EXPECT_EQ(screen_read_key(), 'x');
  EXPECT_FALSE(screen_key_ready());
}

TEST_F(Screen, TickWaitsRunOnTheManualClock) {
  clock_use_manual(0);
  EXPECT_EQ(screen_ticks(), 0u);
  screen_wait_ticks(182);   // ten seconds of ticks, in no time
  EXPECT_GE(clock_ms(), 10000u);
  EXPECT_LT(clock_ms(), 10100u);
  EXPECT_EQ(screen_ticks(), 182u);
}
