// platform/presenter.h -- video memory mirrored onto the user's terminal.
//
// presenter_start() decides once how the program meets the user: on a
// terminal (ncurses, 80x25 centred in a larger window) or headless, when
// standard input or output is not a terminal or ORVIK_HEADLESS=1.  Headless
// runs take their keys from the file ORVIK_KEYS names (see
// platform/keyboard.h for the notation) and, when ORVIK_DUMP names a file,
// append the screen to it on every <Dump> key and at exit.
//
// presenter_flush() sends only the cells that changed since the last flush
// and returns at once when video memory has not changed at all, so it may be
// called as often as anyone likes.  The terminal is restored at exit, on the
// fatal signals, and by presenter_close().
#pragma once
#include <cstdint>
#include <cstdio>

int presenter_start();       // 1 on a terminal, 0 headless
int presenter_active();      // 1 while a terminal is driven
void presenter_flush();
void presenter_repaint();    // the next flush sends every cell, as after a garbled terminal
void presenter_close();      // terminal restored; flushes do nothing afterwards
// The terminal handed to a child program, with a note printed on it for the
// user (may be null) ...
void presenter_suspend(const char* note);
void presenter_resume();     // ... and taken back, repainted
void presenter_beep();       // the terminal's bell

// Input for the keyboard layer: 0 nothing waiting, 1 a character (Unicode)
// in *ch, 2 a curses function-key code in *ch.
int presenter_input(uint32_t* ch);
void presenter_unget(uint32_t ch);
void presenter_unget_key(int key);

// The last screen of a headless run into the ORVIK_DUMP file (once; the
// exit clean-up calls it too).
void presenter_dump_final();

// A terminal on given streams and terminal type (benchmarks); 0 opened.
int presenter_open(FILE* out, FILE* in, const char* term);
