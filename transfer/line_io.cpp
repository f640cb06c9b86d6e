// transfer/line_io.cpp
#include "transfer/line_io.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/pc.h"
#include "serial/com.h"

XLineWindow xline_window;

namespace {

// Hands the bytes taken back to the driver.
void give_back() {
  XLineWindow& w = xline_window;
  if (w.next != w.start) com_rx_skip(unsigned(w.next - w.start));
  w.start = w.next;
}

void forget_window() { xline_window = XLineWindow{}; }

constexpr uint64_t kStallMs = 60000;
bool stalled = false;

// The transmitter's progress through one wait for it.
struct TxWatch {
  unsigned free;    // room in the ring when last seen to change
  uint64_t since;   // when
};

TxWatch tx_watch() { return TxWatch{com_tx_free(), clock_ms()}; }

// One idle turn of a wait for the transmitter; false when the carrier is
// gone or nothing went out for kStallMs.
bool tx_wait(TxWatch* w) {
  if (xline_lost()) return false;
  unsigned free = com_tx_free();
  uint64_t now = clock_ms();
  if (free != w->free) {
    *w = TxWatch{free, now};
  } else if (now - w->since >= kStallMs) {
    stalled = true;
    return false;
  }
  pc_idle();
  return true;
}

}  // namespace

void xline_enter(LineSaved* saved, unsigned keep, unsigned add, bool keep_input) {
  saved->format = com_set_format(0x03);
  saved->flow = com_get_flow();
  com_set_flow((saved->flow & keep) | add);
  stalled = false;
  if (keep_input) {
    forget_window();
  } else {
    xline_flush_rx();
  }
}

void xline_leave(const LineSaved* saved) {
  give_back();
  forget_window();
  com_set_flow(saved->flow);
  com_set_format(saved->format);
}

bool xline_refill() {
  give_back();
  const uint8_t* data = nullptr;
  unsigned n = com_rx_peek(&data);
  xline_window = XLineWindow{data, data, data + n};
  return n != 0;
}

void xline_flush_rx() {
  forget_window();
  com_flush_rx();
}

// com_tx_empty() also starts the transmitter, so output queued in the ring
// keeps moving while the engine waits for the other side.
void xline_idle() {
  com_tx_empty();
  pc_idle();
}

int xline_wait(TimerHandle t, unsigned tenths) {
  if (stalled) return kLineNoCarrier;
  if (xline_refill()) return xline_take();
  timer_set(t, tenths);
  for (;;) {
    if (xline_refill()) return xline_take();
    if (!com_carrier()) return kLineNoCarrier;
    if (timer_expired(t)) return kLineTimeout;
    xline_idle();
  }
}

int xline_write(const uint8_t* src, unsigned n) {
  TxWatch w = tx_watch();
  while (n != 0) {
    unsigned room = com_tx_free();
    if (room == 0) {
      if (!tx_wait(&w)) return 0;
      continue;
    }
    unsigned k = room < n ? room : n;
    com_write(src, k);
    src += k;
    n -= k;
    w = tx_watch();
  }
  return 1;
}

int xline_put(int byte) {
  uint8_t b = uint8_t(byte);
  return xline_write(&b, 1);
}

int xline_put_string(const char* text) {
  return xline_write(reinterpret_cast<const uint8_t*>(text), unsigned(strlen(text)));
}

int xline_drain() {
  TxWatch w = tx_watch();
  while (!com_tx_empty()) {
    if (!tx_wait(&w)) return 0;
  }
  return 1;
}

bool xline_lost() { return stalled || !com_carrier(); }

XferOutcome xline_outcome(XferOutcome lost) { return stalled ? kXmTimeout : lost; }

void xline_cancel(int count) {
  com_flush_tx();
  uint8_t seq[32];
  if (count > 16) count = 16;
  for (int i = 0; i < count; i++) {
    seq[i] = 0x18;
    seq[count + i] = 0x08;
  }
  com_write(seq, unsigned(2 * count));
  xline_drain();
}
