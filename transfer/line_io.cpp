// transfer/line_io.cpp
#include "transfer/line_io.h"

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

}  // namespace

void xline_enter(LineSaved* saved, unsigned keep, unsigned add, bool keep_input) {
  saved->format = com_set_format(0x03);
  saved->flow = com_get_flow();
  com_set_flow((saved->flow & keep) | add);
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
  if (xline_refill()) return xline_take();
  timer_set(t, tenths);
  for (;;) {
    if (xline_refill()) return xline_take();
    if (!com_carrier()) return kLineNoCarrier;
    if (timer_expired(t)) return kLineTimeout;
    xline_idle();
  }
}

int xline_drain() {
  while (!com_tx_empty()) {
    if (!com_carrier()) return 0;
    pc_idle();
  }
  return 1;
}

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
