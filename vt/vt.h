// vt/vt.h -- the VT100 emulator: received bytes in, a text screen of 24
// lines out, key codes turned into what a VT100 keyboard sends.
//
// A byte pump with no I/O of its own: vt_feed() takes one received byte at
// a time and draws into video memory rows 0-23 (platform/video.h); what the
// terminal answers (the identification) and what vt_key() translates go out
// through the send routine of vt_set_send(), the bell through vt_set_bell().
// The parser state persists between calls, so a sequence may be split
// across reads; whatever comes in, the cursor stays on the screen and
// nothing is written outside it.
//
// Classes returned by vt_feed (what the session capture does with the byte):
//   kVtText (0)     ordinary text, recorded as it is
//   kVtControl (1)  part of a control sequence (or ignored), dropped
//   kVtNewLine (2)  the end of a sequence that moves to another line or
//                   erases, recorded as a line feed
//
// Behaviour worth knowing (where this VT100 is simpler than the original):
// moves that would leave the screen are clamped to its edge (to the region
// in origin mode), and HT with no stop to the right goes to the last
// column, as on a VT100; ESC # and its byte are ignored; the first parameter of an SGR sequence starts from the
// normal colours; 132-column mode changes only the line width (80 columns
// show); a colour parameter repaints the whole screen; bytes with bit 7 set
// are not displayed.  A control character inside a sequence acts and the
// sequence goes on, as on a VT100.  Sequences it does not know are swallowed whole: an
// escape with an intermediate takes its final byte along, a control
// sequence with intermediates or markers other than a leading '?' is not
// acted on, and the strings that ESC P, ESC ], ESC ^ and ESC _ open last
// to ESC \ or BEL; so none of their bytes shows or reaches the capture.
#pragma once
#include <cstdint>

constexpr int kVtLines = 24;
constexpr int kVtMaxWidth = 132;
constexpr int kVtMaxParams = 10;

enum VtClass : int { kVtText = 0, kVtControl = 1, kVtNewLine = 2 };

enum VtParse : uint8_t {
  kVtGround, kVtEscape, kVtCsi, kVtDec, kVtSkipOne, kVtDesignate0, kVtDesignate1,
  kVtString   // a device-control or operating-system string, up to ESC \ or BEL
};

enum VtCharset : uint8_t { kVtUsAscii = 0, kVtUnitedKingdom = 1, kVtGraphics = 2 };

struct VtCursor {
  int16_t col, line;        // 1-based
  uint8_t current_set;      // 0 G0, 1 G1
  uint8_t g0, g1;
  uint8_t origin;
};

struct VtState {
  int16_t col, line;            // 1-based; col may be width + 1 (a wrap is due)
  int16_t width;                // 80 or 132
  int16_t top, bottom;          // the scrolling region
  uint8_t origin, autowrap, insert, newline, cursor_visible, reverse_screen;
  uint8_t g0, g1, current_set;
  uint8_t normal;               // background * 16 + foreground
  uint8_t bold, blink, underline, reversed;
  uint8_t mono;                 // a monochrome adapter (underline is 0x01)
  uint8_t tabs[kVtMaxWidth + 1];   // one flag per column 1-132
  VtCursor saved;
  uint8_t parse;                // VtParse
  uint8_t overflow;             // more than kVtMaxParams: the sequence is not acted on
  int16_t nparams;
  int32_t params[kVtMaxParams];
  uint8_t last_byte;
  // Keyboard.
  uint8_t cursor_prefix;        // '[' or 'O' (application cursor keys)
  uint8_t keypad_application;
  uint8_t backspace_del;
  uint8_t prepared;             // vt_screen_init and the resets have run
  uint8_t startup_normal;       // the colours found at vt_screen_init
};

// Where the emulator's effects go: the bytes for the host, and the bell
// (BEL: a tone of 880 Hz for 125 ms).  Null entries do nothing.
struct VtOutput {
  void (*send)(int byte);
  void (*bell)();
};

extern VtState vt_state;
extern VtOutput vt_output;

void vt_set_send(void (*send)(int byte));
void vt_set_bell(void (*bell)());
void vt_screen_init();   // the video mode and the colours at the cursor
void vt_reset();         // the full reset; clears the 24 lines
void vt_keys_reset();    // keypad numeric, cursor keys normal, backspace DEL
// vt_screen_init, vt_keys_reset and vt_reset once, unless done already.
void vt_prepare();

int vt_feed(int byte);   // a VtClass
void vt_key(uint16_t key);   // BIOS key word (scan << 8 | ASCII)

// The PC attribute the next character is written with.
uint8_t vt_attribute();
