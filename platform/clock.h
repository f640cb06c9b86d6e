// platform/clock.h -- time as the program sees it.
//
// Every module reads time through these calls, so a test can put a manual
// clock in place and run a sixty-second wait in no time.  Waiting is done
// with clock_idle(): it blocks until one of the watched descriptors (a line
// backend, the keyboard) is ready or the time is up.  Under the manual clock
// nothing blocks: the clock simply moves on by the time asked for.
#pragma once
#include <cstdint>
#include <ctime>

uint64_t clock_ms();                    // monotonic milliseconds since start-up
void clock_idle(unsigned ms);           // wait up to ms for a watched descriptor
void clock_sleep_seconds(unsigned s);   // a whole-second wait that always lasts
void clock_watch(int fd, short events); // poll() events to wake on; 0 stops watching

time_t clock_wall();                    // wall-clock seconds since 1970

// Test controls.
void clock_use_manual(uint64_t start_ms);
void clock_use_real();
// The real clock running `factor` times fast: every wait, time-out and
// pause passes that much sooner (1 is the true speed).  For tests whose far
// end is a real program, so the manual clock cannot stand in; the program
// itself takes the factor from ORVIK_CLOCK_SCALE (clock_setup).
void clock_use_scaled(unsigned factor);
void clock_setup();
bool clock_is_manual();
void clock_advance(uint64_t ms);
void clock_set_wall(time_t t);          // a fixed wall clock; 0 returns to the real one
