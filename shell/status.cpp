// shell/status.cpp
#include "shell/status.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "kit/colours.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/cleanup.h"
#include "platform/dos.h"
#include "shell/dialogs.h"

namespace {

constexpr int kMessageWidth = 52;
constexpr int kFreeColumn = 56;
constexpr int kClockColumn = 72;

struct StatusState {
  int window = -1;
};

StatusState st;

// Ctrl-C at the menus and in the dialogs ends nothing (a session's Ctrl-C
// goes to the host): it says how to leave.
void break_at_menus() { status_show("Ctrl-C: use Quit (Q or F10) to leave ORVIK."); }

void notify_to_status(const char* text) { status_show(text); }
void notify_to_hold() { status_hold(); }

int notify_to_ask(const char* question) { return ask_yes_no(question); }

const NotifyOps kStatusOps = {notify_to_status, notify_to_hold, beep_times, nullptr, notify_to_ask, prompt_line};

}  // namespace

void status_line_create() {
  st.window = win_open(24, 0, 24, 79, "", kWinShown, 0, 0, 1, 0);
  kit_set_help_window(st.window);
  kit_set_clock(st.window, kClockColumn, kit_defaults.text);
  kit_set_idle_hook(kit_clock_refresh);
  win_clear(st.window);
  free_memory_show();
  notify_install(&kStatusOps);
  cleanup_set_break_handler(break_at_menus);
}

void status_line_hide() { win_hide(st.window); }
void status_line_show() { win_show(st.window); }

void status_line_close() {
  win_close(st.window);
  st.window = -1;
}

void status_line_recreate() {
  status_line_close();
  kit_set_idle_hook(nullptr);
  status_line_create();
}

void status_clock_reinstall() {
  kit_set_idle_hook(nullptr);
  kit_set_help_window(st.window);
  kit_set_clock(st.window, kClockColumn, kit_defaults.text);
  kit_set_idle_hook(kit_clock_refresh);
}

int status_line_window() { return st.window; }

// The message keeps to its columns: a long one (a file name, a reason)
// is cut rather than written over the free memory and the clock.
void status_show(const char* text) {
  char shown[kMessageWidth + 1];
  snprintf(shown, sizeof shown, "%-*.*s", kMessageWidth, kMessageWidth, text ? text : "");
  win_print_at(st.window, 0, 0, shown, -1);
  // A message stays until the user presses a key, even while menus unwind
  // through queued keys and show their help lines.
  if (text && text[0]) kit_help_hold();
}

void status_show_hold(const char* text) {
  status_show(text);
  kit_push_key(kit_get_key());
}

void status_hold() {
  // An unattended run ("exit") has nobody to press the key: the message
  // stays on the status line and the run goes on to its end.
  if (app.exit_after_session) return;
  int key = kit_get_key();
  if (key == kKeyF1) kit_push_key(kKeyEsc);
  kit_push_key(key);
  status_show("");
}

void status_text_at(const char* text, int col) { win_print_at(st.window, 0, col, text, -1); }

void status_beep_show(const char* text) {
  kit_beep();
  win_print_at(st.window, 0, 0, text, -1);
  if (text[0]) kit_help_hold();
}

int status_min_length(const char* text, int n) {
  if (int(strlen(text)) >= n) return 0;
  kit_beep();
  char note[64];
  snprintf(note, sizeof note, "Please use at least %d characters.", n);
  win_print_at(st.window, 0, 0, note, -1);
  return 1;
}

void free_memory_show() {
  // Padded to the clock, so a shorter figure leaves nothing of a longer one;
  // the budget's largest figure still leaves a blank before the clock.
  static_assert(kFreeColumn + 9 + 5 < kClockColumn, "the figure fits before the clock");
  char figure[32], text[32];
  snprintf(figure, sizeof figure, "%ld free", dos_free_memory());
  snprintf(text, sizeof text, "%-*s", kClockColumn - kFreeColumn, figure);
  win_print_at(st.window, 0, kFreeColumn, text, -1);
}

void beep_times(int n) {
  for (int i = 0; i < n; i++) kit_beep();
}

void status_line_reset() { st = StatusState{}; }
