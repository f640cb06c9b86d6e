// platform/clock.cpp -- monotonic clock, idle waits and the manual test clock.
#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

namespace {

constexpr int kMaxWatched = 16;

struct ClockState {
  bool manual = false;
  uint64_t manual_ms = 0;
  uint64_t origin_ns = 0;
  time_t fixed_wall = 0;
  int nwatched = 0;
  pollfd watched[kMaxWatched];
};

ClockState clk;

uint64_t real_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}  // namespace

uint64_t clock_ms() {
  if (clk.manual) return clk.manual_ms;
  if (clk.origin_ns == 0) clk.origin_ns = real_ns();
  return (real_ns() - clk.origin_ns) / 1000000u;
}

void clock_idle(unsigned ms) {
  if (clk.manual) {
    if (clk.nwatched > 0) poll(clk.watched, clk.nwatched, 0);
    clk.manual_ms += ms;
    return;
  }
  if (clk.nwatched == 0) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return;
  }
  poll(clk.watched, clk.nwatched, int(ms));
}

void clock_sleep_seconds(unsigned s) {
  if (clk.manual) {
    clk.manual_ms += uint64_t(s) * 1000u;
    return;
  }
  uint64_t end = clock_ms() + uint64_t(s) * 1000u;
  for (uint64_t now = clock_ms(); now < end; now = clock_ms()) {
    timespec ts{time_t((end - now) / 1000), long((end - now) % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
}

void clock_watch(int fd, short events) {
  for (int i = 0; i < clk.nwatched; i++) {
    if (clk.watched[i].fd != fd) continue;
    if (events == 0) {
      clk.watched[i] = clk.watched[--clk.nwatched];
    } else {
      clk.watched[i].events = events;
    }
    return;
  }
  if (events == 0 || clk.nwatched == kMaxWatched) return;
  clk.watched[clk.nwatched++] = pollfd{fd, events, 0};
}

time_t clock_wall() { return clk.fixed_wall != 0 ? clk.fixed_wall : time(nullptr); }

void clock_use_manual(uint64_t start_ms) {
  clk.manual = true;
  clk.manual_ms = start_ms;
}

void clock_use_real() { clk.manual = false; }
bool clock_is_manual() { return clk.manual; }
void clock_advance(uint64_t ms) { clk.manual_ms += ms; }
void clock_set_wall(time_t t) { clk.fixed_wall = t; }
