// platform/cleanup.h -- the last-chance clean-up at exit and on fatal signals.
//
// Modules that change something outside the program (the serial lines and
// their lock files, the user's terminal) register a routine here.  The
// routines run once, newest first, at exit and on SIGTERM, SIGHUP, SIGSEGV,
// SIGABRT, SIGFPE and SIGILL; after a signal the program ends with exit
// code 3.  SIGINT (Ctrl-C, the old Ctrl-Break) never ends the program while
// a break handler is installed: it calls that handler instead.
#pragma once

using CleanupRoutine = void (*)();

void cleanup_register(CleanupRoutine r);   // once per routine; repeats are ignored
void cleanup_run();                         // runs every routine that has not run yet
// The Ctrl-C handler; returns the one it replaces, so a caller can put that
// back.  With none installed Ctrl-C ends the program (code 3).
CleanupRoutine cleanup_set_break_handler(CleanupRoutine r);
void cleanup_poll_break();                  // runs the break handler if Ctrl-C was pressed

// A fatal problem: the clean-up routines run first (the user's terminal is
// restored), then the text goes to standard error, then the program ends
// with the code.  So the message is the last thing on the user's screen.
[[noreturn]] void cleanup_fatal(int code, const char* text);
