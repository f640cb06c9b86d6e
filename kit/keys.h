// kit/keys.h -- key codes, the key queue, the idle hook, beeps, help line
// and clock.
//
// get-key returns queued keys first (push-key, at most 99), then keys from
// the keyboard; while none waits it calls the idle hook (which may queue
// one) and refreshes the terminal.  Codes are ASCII, or 256 + scan code for extended keys.
#pragma once
#include <cstdint>
#include <ctime>

enum : int {
  kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27,
  kKeyBackTab = 256 + 0x0F,
  kKeyF1 = 256 + 0x3B, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10,
  kKeyHome = 256 + 0x47, kKeyUp = 256 + 0x48, kKeyPgUp = 256 + 0x49,
  kKeyLeft = 256 + 0x4B, kKeyRight = 256 + 0x4D,
  kKeyEnd = 256 + 0x4F, kKeyDown = 256 + 0x50, kKeyPgDn = 256 + 0x51,
  kKeyIns = 256 + 0x52, kKeyDel = 256 + 0x53,
};
static_assert(kKeyF1 == 315 && kKeyF10 == 324, "the kit's key codes");   // Alt-V is 303

constexpr int kKeyQueueMax = 99;

int kit_get_key();
int kit_push_key(int key);        // 0 queued, 1 the queue is full
int kit_keys_queued();
int kit_wait_yes_no();           // waits for Y, y, N or n and returns it

void kit_beep();                 // nothing when the sound is off or the run is quiet
void kit_sound_switch(int on);
int kit_beep_count();            // beeps sounded since the reset (tests)

using IdleHook = void (*)();
void kit_set_idle_hook(IdleHook hook);   // null removes it
IdleHook kit_idle_hook();

// The help line: texts shown at column 0 of the help window, after the
// columns 0-51 are blanked.
void kit_set_help_window(int w);
void kit_help_line(const char* text);
// Keeps what the help window shows (a message) until the next key from the
// keyboard: help lines written before it (menus unwinding through queued
// keys, a form opening) leave the message alone.
void kit_help_hold();

// The clock: hh:mm:ss written at (0, col) of its window when the second changes.
void kit_set_clock(int w, int col, int attr);
void kit_clock_refresh();
void kit_time_now(char out[9]);            // "hh:mm:ss"
long kit_elapsed_time(time_t since);       // whole seconds from since to now

void kit_keys_reset();
