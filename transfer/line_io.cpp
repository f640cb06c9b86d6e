// transfer/line_io.cpp
#include "transfer/line_io.h"

#include "platform/pc.h"
#include "serial/com.h"

void xline_enter(LineSaved* saved, unsigned keep, unsigned add) {
  saved->format = com_set_format(0x03);
  saved->flow = com_get_flow();
  com_set_flow((saved->flow & keep) | add);
  com_flush_rx();
}

void xline_leave(const LineSaved* saved) {
  com_set_flow(saved->flow);
  com_set_format(saved->format);
}

// com_tx_empty() also starts the transmitter, so output queued in the ring
// keeps moving while the engine waits for the other side.
void xline_idle() {
  com_tx_empty();
  pc_idle();
}

int xline_get(TimerHandle t, unsigned tenths) {
  if (com_rx_ready()) return com_get();
  timer_set(t, tenths);
  for (;;) {
    if (com_rx_ready()) return com_get();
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
  for (int i = 0; i < count; i++) com_put(0x18);
  for (int i = 0; i < count; i++) com_put(0x08);
  xline_drain();
}
