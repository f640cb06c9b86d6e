// session/pump.h -- the reader's byte pump: the host's bytes in, one pass's
// text and what it means out.
//
// Nothing in here touches a key, the screen, the line or the clock: the
// wait loop (host_read_line, session/host.cpp) takes the bytes off the line
// and hands them over one by one, shows the screen text the pass collects,
// sends the CR that a "Press RETURN" asks for, and watches the time.  So a
// test can feed bytes and look at the results.
//
// With VT100 on, the emulator (vt/vt.h) shows every byte in video memory
// itself and says what the line keeps of it: text as it is, a sequence that
// moves to another line or erases as a line end, and nothing of the rest;
// no screen text is collected then.
//
// The bytes go through the echo mask on their way in (session/host.h): a
// masked password comes out as asterisks, and the bytes of a partial match
// are held back until the match breaks or completes.  What comes out waits
// in a small queue, which outlives a pass that ends at a line end.
#pragma once
#include <cstdint>

constexpr int kPassScreen = 512;   // screen text collected before it must be shown

struct ReaderPass {
  char* text;          // the caller's buffer: this pass's characters, NUL-terminated
  int cap;             // characters it may hold
  int len;
  int checked;         // the text's length at the last pattern search
  char screen[kPassScreen];   // text for the session screen not shown yet
  int screen_len;
  int send_cr;         // the "Press RETURN" rule asks for a CR to the host
};

void pass_begin(ReaderPass* p, char* buffer, int size);

// A byte as it came off the line: 7 bits are kept (8 with VT100 on) and a
// NUL counts as none;
// the rest goes through the echo mask into the queue.
void pump_put(int raw);
int pump_queued();      // bytes waiting for a pass

// Takes the next queued byte into the pass (there must be one).  Returns
// kReadLine when it ended the line, the ticks left (1-999) when the pass
// went past 200 characters, else -1.  At most three screen characters are
// added per byte: show them before kPassScreen fills.
int pass_take(ReaderPass* p, int32_t ticks_left);

// The rules for a line at rest, with nothing queued: the pattern found in
// the partial line (pattern mode 1: kReadFound), "ACTION>" while the catalog
// rule is on, or a prompt (both kReadQuiet); -1 when none applies.
int pass_quiet(ReaderPass* p, const char* pattern, int pattern_mode);
