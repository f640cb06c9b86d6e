// transfer/meter.h -- the file in hand, in figures: what the engines note
// besides their progress events (name, length, position) and the last
// failure they reported.  A display of its own (xfer's progress line) reads
// it at each progress event instead of parsing the session's lines.
#pragma once
#include <cstdint>

struct TransferMeter {
  unsigned files;         // files started so far: a new number is a new file
  char name[128];
  uint32_t length;        // 0 when not known (plain XMODEM)
  uint32_t first;         // the position it started from (a resumed file: what was there)
  uint32_t position;      // bytes of the file sent or received so far
  unsigned failures;      // failures reported so far: a new number is a new one
  char failure[128];      // the last one's message
};

const TransferMeter& meter_get();
void meter_start(const char* name, uint32_t length, uint32_t first);
void meter_resume(uint32_t first);        // the receiver has the file up to `first`
void meter_position(uint32_t position);
void meter_failure(const char* text);   // outcome_report's record of a failure
void meter_reset();
