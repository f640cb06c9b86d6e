// platform/keyboard.h -- the keyboard as the BIOS reports it.
//
// Keys arrive as BIOS key words: scan code << 8 | ASCII, an extended key
// having ASCII 0 (F1 = 0x3B00, Alt-V = 0x2F00, Up = 0x4800).  On a terminal
// they come from the presenter; in headless mode (tests, scripted runs) from
// a queue filled with keyboard_feed() in a small notation:
//
//   plain text       typed as it stands; CR and LF are ignored
//   <Enter> <Esc> <Tab> <BackTab> <BS> <Space> <Lt>      (<Lt> is a '<')
//   <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
//   <Ctrl-Home> <Ctrl-PgUp>
//   <F1>..<F12>  <Shift-F1>..  <Ctrl-F1>..  <Alt-F1>..
//   <Alt-X> (a letter or digit)   <Ctrl-X> (a letter)
//   <Dump>           appends the screen to the dump file when it is read
//
// Names are matched without regard to case.  A key file may hold comment
// lines that start with '#'.
#pragma once
#include <cstdint>

// Scan codes that other modules name.
enum : uint8_t {
  kScanEsc = 0x01, kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEnter = 0x1C,
  kScanF1 = 0x3B, kScanF10 = 0x44, kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49,
  kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50,
  kScanPgDn = 0x51, kScanIns = 0x52, kScanDel = 0x53,
};

void keyboard_reset();                 // empty queue, terminal source
void keyboard_set_headless(int on);
int keyboard_is_headless();

int keyboard_feed(const char* notation);      // 0 queued; 1 bad notation, nothing queued
int keyboard_feed_file(const char* path);     // 0 queued; 1 unreadable or bad
void keyboard_set_dump_path(const char* path);  // where <Dump> writes ("" none)

uint16_t keyboard_read();        // the next key word, 0 when none waits; never blocks
int keyboard_exhausted();        // headless and the queue is empty

// What a wait for a key does when a headless queue has run dry: the handler
// returns the key word to deliver instead (it may end the program).  Without
// one the run ends with a note on standard error and exit code 0.
using KeysEndedHandler = uint16_t (*)();
void keyboard_set_end_handler(KeysEndedHandler h);
uint16_t keyboard_keys_ended();

// Waits for a key (the presenter is refreshed while waiting).
uint16_t keyboard_wait_key();

// The window kit's key codes: ASCII, or 256 + scan code for extended keys.
int keyboard_code(uint16_t word);
uint16_t keyboard_word(int code);

// A terminal key as the presenter reports it (a character or a curses key
// code) turned into a BIOS key word; 0 when it has none.
uint16_t keyboard_from_char(uint32_t ch);
uint16_t keyboard_from_function_key(int key);
