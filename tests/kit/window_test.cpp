// Windows: stacking, hiding, wrap-around, codes; keys and the queue.
#include "core/app.h"
#include "kit/kit.h"
#include "platform/video.h"
#include "tests/kit/kit_fixture.h"

using Windows = KitTest;

TEST_F(Windows, RowPastTheLastWrapsAround) {
  int w = win_open(7, 10, 11, 70, "", kWinFrame | kWinShown, 0, 0, 3, ' ');
  ASSERT_GE(w, 0);
  EXPECT_EQ(win_text_rows(w), 3);
  win_print_at(w, 7, 4, "middle", -1);   // 7 mod 3 = 1
  EXPECT_EQ(screen_row(9).substr(15, 6), "middle");
  win_print_at(w, 1, 58, "cut-off", -1);   // 59 text columns: only "c" fits
  EXPECT_EQ(screen_row(9)[69], 'c');
  EXPECT_EQ(video.cells[9][70].ch, 179);   // the frame is untouched
}

TEST_F(Windows, CoveredTextSurvivesAndClosingUncovers) {
  int back = win_open(0, 0, 9, 39, "Back", kWinFrame | kWinShown, 0, 0, 1, ' ');
  int front = win_open(2, 2, 6, 20, "", kWinFrame | kWinShown, 0, 0, 3, ' ');
  win_print_at(back, 2, 2, "under", -1);   // written while covered
  EXPECT_NE(screen_row(3).substr(3, 5), "under");
  win_hide(front);
  EXPECT_EQ(screen_row(3).substr(3, 5), "under");
  win_show(front);
  EXPECT_NE(screen_row(3).substr(3, 5), "under");
  win_close(front);
  EXPECT_EQ(screen_row(3).substr(3, 5), "under");
  EXPECT_EQ(screen_row(0).substr(18, 4), "Back");   // title centred in the frame
  kit_close_all();
  EXPECT_EQ(screen_row(3), std::string(80, ' '));
  EXPECT_EQ(win_open(5, 5, 30, 10, "", 0, 0, 0, 0, ' '), -1);   // off the screen
}

TEST_F(Windows, FatalErrorEndsWithCodeOne) {
  EXPECT_EXIT(kit_fatal("Unable to open main_win.  Aborting"), ::testing::ExitedWithCode(1),
              "\nTERMINAL ERROR: Unable to open main_win.  Aborting\n");
}

TEST_F(Windows, PrintCodedSwitchesAttributes) {
  int w = win_open(0, 0, 2, 30, "", kWinShown, 0, 0, 1, ' ');
  win_print_coded(w, 0, 0, "a^ab^nc^rd^be^^f");
  const ColourSet& cs = kit_colour_sets[1];
  const uint8_t want[] = {cs.text, cs.highlight, cs.text, cs.reverse, cs.bright, cs.bright, cs.bright};
  EXPECT_EQ(screen_row(0).substr(0, 7), "abcde^f");
  for (int i = 0; i < 7; i++) EXPECT_EQ(video.cells[0][i].attr, want[i]) << i;
}

TEST_F(Windows, QueuedKeysComeFirstAndTheQueueHolds99) {
  keys("k");
  for (int i = 0; i < kKeyQueueMax; i++) EXPECT_EQ(kit_push_key(kKeyF1 + (i % 10)), 0);
  EXPECT_EQ(kit_push_key(kKeyF1), 1);
  for (int i = 0; i < kKeyQueueMax; i++) EXPECT_EQ(kit_get_key(), kKeyF1 + (i % 10));
  EXPECT_EQ(kit_get_key(), 'k');
}

TEST_F(Windows, WaitYesNoIgnoresOtherKeys) {
  keys("x<Enter><Esc>n");
  EXPECT_EQ(kit_wait_yes_no(), 'n');
}

TEST_F(Windows, BeepIsSilentWhenQuietOrSwitchedOff) {
  kit_beep();
  app.quiet = 1;
  kit_beep();
  app.quiet = 0;
  kit_sound_switch(0);
  kit_beep();
  EXPECT_EQ(kit_beep_count(), 1);
}

namespace {
int idle_calls;
void count_idle() { idle_calls++; }
}  // namespace

TEST_F(Windows, IdleHookRunsWhileWaiting) {
  idle_calls = 0;
  kit_set_idle_hook(count_idle);
  keys("a");
  EXPECT_EQ(kit_get_key(), 'a');
  EXPECT_GE(idle_calls, 1);
}
