// session/host.cpp -- host_read_line, one pass of the reader.
#include "session/host.h"

#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "session/driver.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/pump.h"

Reader reader;

void reader_reset() { reader = Reader{}; }

namespace {

constexpr int kFlushMs = 50;             // the screen is brought up to date this often
constexpr int kKeyPollBytes = 256;       // keys are looked at least this often in a burst
constexpr int kScreenRoom = 16;          // screen text is shown before the pass's room runs out

uint64_t last_flush_ms;                  // when the terminal was last brought up to date

void screen_show(ReaderPass* p) {
  if (p->screen_len == 0) return;
  p->screen[p->screen_len < kPassScreen ? p->screen_len : kPassScreen - 1] = '\0';
  notify_session(p->screen);
  p->screen_len = 0;
}

// Between bytes: the terminal brought up to date now and then, Ctrl-C
// handed over, a typed key handled.  1 when the key stopped the pass.
int between_bytes(ReaderPass* p) {
  uint64_t now = clock_ms();
  if (now - last_flush_ms >= kFlushMs) {
    screen_show(p);
    presenter_flush();
    cleanup_poll_break();
    last_flush_ms = now;
  }
  return session_key(keyboard_read());
}

int pass_read(int limit, ReaderPass* p, const char* pattern, int pattern_mode) {
  uint32_t deadline = line_ticks() + static_cast<uint32_t>(limit);
  int since_keys = kKeyPollBytes;
  for (;;) {
    if (++since_keys >= kKeyPollBytes) {
      since_keys = 0;
      if (between_bytes(p)) return kReadFound;
    }
    if (!pump_queued() && line_rx_ready()) pump_put(line_get());
    if (pump_queued()) {
      int result = pass_take(p, static_cast<int32_t>(deadline - line_ticks()));
      if (p->send_cr) {
        p->send_cr = 0;
        line_put('\r');
      }
      if (p->screen_len > kPassScreen - kScreenRoom) screen_show(p);
      if (result >= 0) return result;
      continue;
    }
    // Nothing waiting on the line.
    since_keys = kKeyPollBytes;
    screen_show(p);
    int result = pass_quiet(p, pattern, pattern_mode);
    if (result >= 0) return result;
    if (static_cast<int32_t>(line_ticks() - deadline) >= 0) return kReadQuiet;
    clock_idle(10);
  }
}

}  // namespace

int host_read_line(int limit, char* buffer, int size, const char* pattern, int pattern_mode) {
  ReaderPass pass;
  pass_begin(&pass, buffer, size);
  int result = pass_read(limit, &pass, pattern, pattern_mode);
  screen_show(&pass);
  capture_line(buffer, result);
  return result;
}

void host_pass_pending() {
  char buffer[kPassBuffer];
  while ((line_rx_ready() || pump_queued()) && interp.automation_active) {
    host_read_line(1, buffer, sizeof buffer, nullptr, 0);
  }
}
