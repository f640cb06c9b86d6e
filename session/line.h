// session/line.h -- the serial line as the session engine sees it.
//
// The reader, the interpreter and the driver move bytes through this small
// table instead of calling the serial driver directly, so that a test can
// put a scripted host on the far side.  The session driver installs the
// serial driver's table (line_ops_com) when nothing else is in place.
//
// Time on the line is counted the old way: BIOS ticks (18.2 per second) for
// host waits and pacing units of two ticks for short pauses; both are read
// from platform/clock.h, so a manual clock runs every wait in no time.
#pragma once
#include <cstdint>

struct HostLine {
  int (*rx_ready)();         // bytes waiting to be read
  int (*get)();              // the next received byte
  void (*put)(int byte);     // queues one byte for the host
  int (*carrier)();          // 1 while the carrier is on
  void (*flush_rx)();        // discards what was received
  void (*flush_tx)();        // discards what was not sent yet
  void (*hangup)();          // the modem hang-up of the line layer
};

extern const HostLine* host_line;   // the table in use
void host_line_install(const HostLine* ops);
const HostLine* line_ops_com();     // the serial driver's table

// Short forms over host_line.
inline int line_rx_ready() { return host_line->rx_ready(); }
inline int line_get() { return host_line->get(); }
inline void line_put(int byte) { host_line->put(byte); }
inline int line_carrier() { return host_line->carrier(); }
void line_put_text(const char* text);

uint32_t line_ticks();              // BIOS timer ticks since start-up
void line_wait_ticks(unsigned n);   // n ticks, waking early for nothing
void line_pace(unsigned units);     // n pacing units of two ticks
