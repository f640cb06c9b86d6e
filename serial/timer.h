// serial/timer.h -- countdown timers on the PC timer tick (18.2 per second).
//
// Sixteen fixed slots counted down by the tick handler.  A handle points at a
// slot's countdown word; a null handle is the allocation's failure value and
// an operation given a pointer that is not one of the sixteen does nothing.
// The first use sets the service up and registers the last-chance clean-up
// (serial ports released, tick handler given back) for exit and for the
// fatal signals; after a signal the program ends with exit code 3.
#pragma once
#include <cstdint>

using TimerHandle = volatile uint16_t*;
using TimerRoutine = void (*)();

TimerHandle timer_alloc();                              // null when all 16 are taken
void timer_free(TimerHandle t);
void timer_set(TimerHandle t, unsigned tenths);         // clamped at 36000 (one hour)
unsigned timer_left(TimerHandle t);                     // tenths of a second
int timer_expired(TimerHandle t);                       // 1 when the countdown is 0
void timer_set_callback(TimerHandle t, TimerRoutine r); // called once at expiry
void tick_wait();                                       // until the tick count moved by 2
void tick_pause(int n);                                 // tick_wait n times
uint16_t tick_count();                                  // the free-running tick counter

// Test support: puts the service back to its state before first use.
void timer_reset();
