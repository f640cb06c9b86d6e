// session/line.cpp -- the line table in use and the tick-based waits.
#include "session/line.h"

#include "platform/clock.h"

const HostLine* host_line = nullptr;

void host_line_install(const HostLine* ops) { host_line = ops; }

void line_put_text(const char* text) {
  for (; *text; text++) line_put(static_cast<unsigned char>(*text));
}

// 18.2 ticks per second: 1193182 / 65536 Hz.
uint32_t line_ticks() { return static_cast<uint32_t>(clock_ms() * 1193182ull / 65536000ull); }

void line_wait_ticks(unsigned n) {
  uint32_t end = line_ticks() + n;
  while (static_cast<int32_t>(line_ticks() - end) < 0) clock_idle(10);
}

void line_pace(unsigned units) { line_wait_ticks(2 * units); }
