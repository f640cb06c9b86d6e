// The descriptor line: a socket pair as the far end, on the real clock.
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "serial_fixture.h"

namespace {

class FdLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_use_real();
    serial_reset_all();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    line_bind_fds(1, sv[0], sv[0]);
  }
  void TearDown() override {
    com_close_all();
    serial_reset_all();
    close(sv[0]);
    if (sv[1] >= 0) close(sv[1]);
  }
  // Waits up to `tenths` for a byte; -1 when none came.
  int get_within(unsigned tenths) {
    TimerHandle t = timer_alloc();
    timer_set(t, tenths);
    while (!com_rx_ready() && !timer_expired(t)) {
    }
    timer_free(t);
    return com_rx_ready() ? com_get() : -1;
  }
  int sv[2] = {-1, -1};
};

TEST_F(FdLineTest, BytesBothWaysAndCarrierFollowsTheFarEnd) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  EXPECT_EQ(com_carrier(), 1);
  ASSERT_EQ(write(sv[1], "ping", 4), 4);
  std::string got;
  for (int i = 0; i < 4; i++) got += char(get_within(20));
  EXPECT_EQ(got, "ping");
  com_put_string("pong");
  EXPECT_EQ(get_within(1), -1);   // the program goes on waiting: the bytes leave
  char buf[8] = {};
  ASSERT_EQ(recv(sv[1], buf, sizeof buf, MSG_DONTWAIT), 4);
  EXPECT_STREQ(buf, "pong");
  close(sv[1]);
  sv[1] = -1;
  EXPECT_EQ(get_within(20), -1);
  EXPECT_EQ(com_carrier(), 0);
  // Output to a vanished far end is dropped, never waited for.
  for (int i = 0; i < 20000; i++) com_put('x');
  EXPECT_EQ(get_within(2), -1);
}

// Two megabytes each way at once, with RTS flow on: nothing lost.
TEST_F(FdLineTest, FullSpeedBothWaysLosesNothing) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  com_set_flow(kFlowRtsReceive);
  constexpr size_t kSize = 2 << 20;
  auto pattern = [](size_t i) { return char((i * 131) ^ (i >> 9)); };
  std::string echoed;
  std::thread far([&] {
    std::string out(kSize, '\0');
    for (size_t i = 0; i < kSize; i++) out[i] = pattern(i);
    size_t sent = 0;
    char buf[65536];
    while (sent < kSize || echoed.size() < kSize) {
      if (sent < kSize) {
        ssize_t n = send(sv[1], out.data() + sent, std::min<size_t>(65536, kSize - sent), MSG_DONTWAIT);
        if (n > 0) sent += size_t(n);
      }
      ssize_t n = recv(sv[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) echoed.append(buf, size_t(n));
      if (n == 0) break;
    }
  });
  size_t got = 0, put = 0;
  bool same = true;
  while (got < kSize || put < kSize) {
    while (com_rx_ready() && got < kSize) same &= com_get() == uint8_t(pattern(got++));
    for (int k = 0; k < 512 && put < kSize && com_tx_room(); k++) com_put(uint8_t(pattern(put++) ^ 0x55));
  }
  // Until the last byte has left the UART too: an empty ring leaves up to a
  // FIFO's worth that a socket full at that moment has not yet taken.
  while (!com_tx_sent()) {
  }
  far.join();
  EXPECT_TRUE(same);
  ASSERT_EQ(echoed.size(), kSize);
  for (size_t i = 0; i < kSize; i++) {
    if (echoed[i] != char(pattern(i) ^ 0x55)) {
      ADD_FAILURE() << "byte " << i << " differs";
      break;
    }
  }
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
}

// A program that waits for input sleeps instead of spinning.
// A wait costs little CPU: for a byte, and with the habit of the transfer
// engines of asking whether output has gone (com_tx_empty) between polls.
TEST_F(FdLineTest, WaitingCostsLittleCpu) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  com_put('x');   // output that has gone out before the wait
  auto us = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000 + t.tv_usec; };
  for (bool asking_tx : {false, true}) {
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    uint64_t start = clock_ms();
    if (asking_tx) {
      while (clock_ms() - start < 500) {
        com_tx_empty();
        pc_idle();
      }
    } else {
      EXPECT_EQ(get_within(5), -1);
    }
    uint64_t wall = clock_ms() - start;
    getrusage(RUSAGE_SELF, &after);
    int64_t cpu = us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
    EXPECT_GE(wall, 440u);
    EXPECT_LT(cpu, int64_t(wall) * 1000 / 4) << (asking_tx ? "com_tx_empty: " : "") << "cpu " << cpu
                                             << " us in " << wall << " ms";
  }
}

}  // namespace
