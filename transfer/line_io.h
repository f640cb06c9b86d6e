// transfer/line_io.h -- the serial-line habits the transfer engines share:
// taking over the line format and flow control for the length of a
// transfer, reading received bytes straight out of the driver's ring,
// waiting for a byte against a timer and the carrier, sending without
// waiting for ever on a far end that has stopped taking bytes, and the
// cancel sequence.
//
// A line whose transmitter has moved nothing for a minute (the far end
// stopped reading, or holds us with XOFF or CTS) is stalled for the rest of
// the transfer: sends and waits return at once, and reads say
// kLineNoCarrier, so the engine ends as on a lost line.  Its outcome is
// the time-out all the same (xline_outcome).
//
// While a transfer has the line, every byte it reads comes through here:
// the bytes looked at are handed back to the driver (com_rx_skip) only when
// the next piece of the ring is needed, at xline_flush_rx and at
// xline_leave, so reading the driver directly in between would see them
// again.
#pragma once
#include <cstdint>

#include "serial/timer.h"
#include "transfer/outcome.h"

// Results of xline_get besides a byte 0-255.
enum : int { kLineTimeout = -1, kLineNoCarrier = -2 };

struct LineSaved {
  unsigned format;   // line-control bits before the transfer
  unsigned flow;     // flow-control mode before the transfer
};

// Saves the line, sets 8N1 and the mode (saved AND keep) OR add, and
// discards pending input unless told to keep it.
void xline_enter(LineSaved* saved, unsigned keep, unsigned add, bool keep_input = false);
void xline_leave(const LineSaved* saved);

// The piece of the receive ring being read: bytes [next, end) are still
// to be looked at, [start, next) are taken but not yet handed back.
struct XLineWindow {
  const uint8_t* start;
  const uint8_t* next;
  const uint8_t* end;
};
extern XLineWindow xline_window;

bool xline_refill();   // the next piece of the ring; false when nothing came in
int xline_wait(TimerHandle t, unsigned tenths);

// The next received byte, waiting up to `tenths` on timer t.
inline int xline_get(TimerHandle t, unsigned tenths) {
  XLineWindow& w = xline_window;
  if (w.next != w.end) return *w.next++;
  return xline_wait(t, tenths);
}
// Whether a byte is waiting (as com_rx_ready), and taking it.
inline bool xline_ready() { return xline_window.next != xline_window.end || xline_refill(); }
inline int xline_take() { return *xline_window.next++; }   // only after xline_ready()
inline void xline_unget() { xline_window.next--; }         // only after xline_take()
void xline_flush_rx();   // discards all received input
// One idle turn of a wait that found nothing to do (may block briefly).
void xline_idle();
// Queues bytes for sending, waiting for room while the line moves; 0 when
// not all of them went in (carrier lost or the line stalled).
int xline_write(const uint8_t* src, unsigned n);
int xline_put(int byte);
int xline_put_string(const char* text);
// Waits until the transmit ring has gone out; 0 when the carrier dropped
// or the line stalled.
int xline_drain();
bool xline_lost();   // the carrier dropped or the line stalled
// The outcome a transfer ends with when its line went: the time-out for a
// stalled one, else `lost` as the engine says it.
XferOutcome xline_outcome(XferOutcome lost);
// Discards unsent output, then sends CAN and BS `count` times each.
void xline_cancel(int count);
