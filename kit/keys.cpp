// kit/keys.cpp
#include "kit/keys.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "kit/window.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"

namespace {

constexpr int kHelpWidth = 52;
constexpr unsigned kIdleWaitMs = 50;

struct KeyState {
  int queue[kKeyQueueMax];
  int head = 0, count = 0;
  bool sound = true;
  int beeps = 0;
  IdleHook idle = nullptr;
  int help_window = -1;
  bool help_held = false;
  int clock_window = -1, clock_col = 72, clock_attr = 7;
  char clock_shown[9] = "";
};

KeyState ks;

}  // namespace

int kit_get_key() {
  for (;;) {
    if (ks.count > 0) {
      int k = ks.queue[ks.head];
      ks.head = (ks.head + 1) % kKeyQueueMax;
      ks.count--;
      return k;
    }
    cleanup_poll_break();
    if (ks.idle) ks.idle();
    if (ks.count > 0) continue;   // the idle work queued a key
    presenter_flush();
    uint16_t w = keyboard_read();
    if (w) {
      ks.help_held = false;
      return keyboard_code(w);
    }
    if (keyboard_exhausted()) return keyboard_code(keyboard_keys_ended());
    clock_idle(kIdleWaitMs);
  }
}

int kit_push_key(int key) {
  if (ks.count == kKeyQueueMax) return 1;
  ks.queue[(ks.head + ks.count++) % kKeyQueueMax] = key;
  return 0;
}

int kit_keys_queued() { return ks.count; }

int kit_wait_yes_no() {
  for (;;) {
    int k = kit_get_key();
    if (k == 'Y' || k == 'y' || k == 'N' || k == 'n') return k;
  }
}

void kit_beep() {
  if (app.quiet || !ks.sound) return;
  ks.beeps++;
  presenter_beep();
}

void kit_sound_switch(int on) { ks.sound = on != 0; }
int kit_beep_count() { return ks.beeps; }

void kit_set_idle_hook(IdleHook hook) { ks.idle = hook; }
IdleHook kit_idle_hook() { return ks.idle; }

void kit_set_help_window(int w) { ks.help_window = w; }

void kit_help_hold() { ks.help_held = true; }

void kit_help_line(const char* text) {
  if (!win_is_open(ks.help_window) || ks.help_held) return;
  char blank[kHelpWidth + 1];
  memset(blank, ' ', kHelpWidth);
  blank[kHelpWidth] = 0;
  win_print_at(ks.help_window, 0, 0, blank, -1);
  win_print_n(ks.help_window, 0, 0, text ? text : "", kHelpWidth, -1);
}

void kit_set_clock(int w, int col, int attr) {
  ks.clock_window = w;
  ks.clock_col = col;
  ks.clock_attr = attr;
  ks.clock_shown[0] = 0;
}

void kit_time_now(char out[9]) {
  time_t t = clock_wall();
  tm parts;
  localtime_r(&t, &parts);
  snprintf(out, 9, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
}

void kit_clock_refresh() {
  if (!win_is_open(ks.clock_window)) return;
  char now[9];
  kit_time_now(now);
  if (strcmp(now, ks.clock_shown) == 0) return;
  memcpy(ks.clock_shown, now, sizeof now);
  win_print_at(ks.clock_window, 0, ks.clock_col, now, ks.clock_attr);
}

long kit_elapsed_time(time_t since) { return long(clock_wall() - since); }

void kit_keys_reset() { ks = KeyState{}; }
