// Timer service: rounding, allocation limits, countdown and the tick waits.
#include "serial_fixture.h"

namespace {

using TimerTest = SerialTest;

TEST_F(TimerTest, SetRoundsTenthsToTicks) {
  TimerHandle t = timer_alloc();
  struct {
    unsigned tenths;
    uint16_t ticks;
  } cases[] = {{5, 9}, {10, 18}, {100, 182}, {36000, 65520}, {36001, 65520}, {65535, 65520}, {0, 0}};
  for (const auto& c : cases) {
    timer_set(t, c.tenths);
    EXPECT_EQ(*t, c.ticks) << c.tenths;
  }
  *t = 18;
  EXPECT_EQ(timer_left(t), 10u);
  *t = 0;
  EXPECT_EQ(timer_left(t), 0u);
}

TEST_F(TimerTest, SixteenSlotsThenNull) {
  TimerHandle h[16];
  for (auto& x : h) {
    x = timer_alloc();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(timer_expired(x), 1) << "a timer never set reads as expired";
  }
  EXPECT_EQ(timer_alloc(), nullptr);
  timer_free(h[3]);
  EXPECT_EQ(timer_alloc(), h[3]) << "the first free slot is taken";
}

TEST_F(TimerTest, DriverTakesEightAtFirstUse) {
  com_close_all();
  int n = 0;
  while (timer_alloc() != nullptr) n++;
  EXPECT_EQ(n, 8);
}

TEST_F(TimerTest, ForeignHandlesAreIgnored) {
  volatile uint16_t other = 5;
  timer_set(&other, 100);
  timer_free(&other);
  EXPECT_EQ(other, 5);
}

TEST_F(TimerTest, CountsDownOnTheTickAndCallsTheRoutineOnce) {
  static int calls;
  calls = 0;
  TimerHandle t = timer_alloc();
  timer_set_callback(t, [] { calls++; });
  timer_set(t, 10);   // 18 ticks, about 989 ms
  uint64_t start = clock_ms();
  while (!timer_expired(t)) {
  }
  uint64_t took = clock_ms() - start;
  EXPECT_GE(took, 17 * 55u);
  EXPECT_LE(took, 19 * 55u + 1);
  EXPECT_EQ(calls, 1);
  tick_pause(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, TickWaitLastsBetweenOneAndTwoTicks) {
  for (int i = 0; i < 20; i++) {
    uint16_t before = tick_count();
    uint64_t start = clock_ms();
    tick_wait();
    uint64_t took = clock_ms() - start;
    EXPECT_GE(uint16_t(tick_count() - before), 2);
    EXPECT_LE(took, 111u);
    clock_advance(uint64_t(i) * 7);   // start at odd places within a tick
  }
  // From a tick boundary, a full period at least.
  uint16_t t0 = tick_count();
  while (tick_count() == t0) clock_advance(1);
  uint64_t start = clock_ms();
  tick_wait();
  EXPECT_GE(clock_ms() - start, 54u);
}

TEST_F(TimerTest, TickCountMatchesTheClock) {
  uint16_t a = tick_count();
  uint32_t bios = pc_bios_ticks();
  clock_advance(10000);
  uint16_t b = tick_count();
  EXPECT_EQ(uint16_t(b - a), 182);
  EXPECT_EQ(pc_bios_ticks() - bios, 182u) << "the BIOS counter runs on the same tick";
}

}  // namespace
