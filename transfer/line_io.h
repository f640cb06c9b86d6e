// transfer/line_io.h -- the serial-line habits the transfer engines share:
// taking over the line format and flow control for the length of a
// transfer, waiting for a byte against a timer and the carrier, and the
// cancel sequence.
#pragma once
#include "serial/timer.h"

// Results of xline_get besides a byte 0-255.
enum : int { kLineTimeout = -1, kLineNoCarrier = -2 };

struct LineSaved {
  unsigned format;   // line-control bits before the transfer
  unsigned flow;     // flow-control mode before the transfer
};

// Saves the line, sets 8N1 and the mode (saved AND keep) OR add, and
// discards pending input.
void xline_enter(LineSaved* saved, unsigned keep, unsigned add);
void xline_leave(const LineSaved* saved);

// The next received byte, waiting up to `tenths` on timer t.
int xline_get(TimerHandle t, unsigned tenths);
// One idle turn of a wait that found nothing to do (may block briefly).
void xline_idle();
// Waits until the transmit ring has gone out; 0 when the carrier dropped.
int xline_drain();
// Discards unsent output, then sends CAN and BS `count` times each.
void xline_cancel(int count);
