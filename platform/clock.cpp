// platform/clock.cpp -- monotonic clock, idle waits and the manual test clock.
#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kMaxWatched = 16;

struct ClockState {
  bool manual = false;
  uint64_t manual_ms = 0;
  uint64_t origin_ns = 0;
  unsigned scale = 1;         // the real clock runs this many times fast
  uint64_t scaled_base_ms = 0;   // the time when the factor last changed ...
  uint64_t scaled_base_ns = 0;   // ... and the real moment it changed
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
  if (clk.origin_ns == 0) clk.origin_ns = clk.scaled_base_ns = real_ns();
  return clk.scaled_base_ms + (real_ns() - clk.scaled_base_ns) * clk.scale / 1000000u;
}

void clock_idle(unsigned ms) {
  if (clk.manual) {
    if (clk.nwatched > 0) poll(clk.watched, clk.nwatched, 0);
    clk.manual_ms += ms;
    return;
  }
  if (clk.scale > 1) ms = (ms + clk.scale - 1) / clk.scale;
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
    uint64_t real = (end - now + clk.scale - 1) / clk.scale;
    timespec ts{time_t(real / 1000), long(real % 1000) * 1000000L};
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

void clock_use_real() {
  clk.manual = false;
  clock_use_scaled(1);
}

void clock_use_scaled(unsigned factor) {
  uint64_t now = clock_ms();
  clk.scaled_base_ms = now;
  clk.scaled_base_ns = real_ns();
  clk.scale = factor < 1 ? 1 : factor;
}

void clock_setup() {
  const char* text = getenv("ORVIK_CLOCK_SCALE");
  unsigned long factor = text ? strtoul(text, nullptr, 10) : 1;
  if (factor > 1 && factor <= 1000) clock_use_scaled(unsigned(factor));
}
bool clock_is_manual() { return clk.manual; }
void clock_advance(uint64_t ms) { clk.manual_ms += ms; }
void clock_set_wall(time_t t) { clk.fixed_wall = t; }
