// The manual clock lets long waits pass in no time.
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Clock, ManualClockAdvancesOnIdle) {
  clock_use_manual(5000);
  EXPECT_EQ(clock_ms(), 5000u);
  clock_idle(60000);
  EXPECT_EQ(clock_ms(), 65000u);
  clock_sleep_seconds(2);
  EXPECT_EQ(clock_ms(), 67000u);
  clock_use_real();
  uint64_t a = clock_ms();
  clock_idle(20);
  EXPECT_GE(clock_ms(), a + 15);
}

TEST(Clock, FixedWallClock) {
  clock_set_wall(1796000000);
  EXPECT_EQ(clock_wall(), 1796000000);
  clock_set_wall(0);
  EXPECT_GT(clock_wall(), 1700000000);
}
