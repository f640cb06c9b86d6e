// shell/hot_keys.cpp -- the global Alt keys.
#include "shell/hot_keys.h"

#include <cstdio>

#include "core/app.h"
#include "core/notify.h"
#include "core/words.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/presenter.h"
#include "shell/dialogs.h"
#include "shell/menu_actions.h"

namespace {

constexpr int kExtended = 256;
constexpr unsigned kSwitchShownSeconds = 1;

// Messages go through notify: the status line when the shell has one.
void switch_shown(const char* text) {
  notify_status(text);
  presenter_flush();
  clock_sleep_seconds(kSwitchShownSeconds);
  notify_status("");
}

void log_switch() {
  app.log_off = !app.log_off;
  switch_shown(app.log_off ? " Log OFF" : " Log ON");
}

void vt100_switch() {
  app.vt100_on = !app.vt100_on;
  switch_shown(app.vt100_on ? " VT100 ON" : " VT100 OFF");
}

void program_run() {
  if (prompt_line("Enter Program Name:") != 0) return;
  char typed[kLineBufferSize];
  snprintf(typed, sizeof typed, "%s", words.line);
  words_split(typed);
  char* argv[kMaxWords + 1];
  int n = 0;
  for (; n < words.count; n++) argv[n] = words.start[n];
  argv[n] = nullptr;
  if (n == 0) return;
  int w = win_open(0, 0, 24, 79, "", kWinShown, 0, 0, 1, ' ');
  presenter_suspend(nullptr);
  int status = dos_exec(argv[0], argv);
  presenter_resume();
  if (w >= 0) win_close(w);
  if (status < 0) notify_status(" That program could not be started.");
}

void not_built() { notify_status(kNotAvailable); }

struct HotKey {
  int scan;
  void (*run)();
};

const HotKey kHotKeys[] = {
    {0x19, program_run},   // Alt-P
    {0x21, not_built},     // Alt-F: the file picker
    {0x26, log_switch},    // Alt-L
    {0x2F, vt100_switch},  // Alt-V
    {0x31, not_built},     // Alt-N: NOTEPAD.TXT
    {0x78, not_built},     // Alt-1 .. Alt-5: NOTEPAD1.TXT .. NOTEPAD5.TXT
    {0x79, not_built},
    {0x7A, not_built},
    {0x7B, not_built},
    {0x7C, not_built},
};

}  // namespace

int hot_key(int code) {
  if (code < kExtended) return 0;
  for (const HotKey& k : kHotKeys) {
    if (code - kExtended == k.scan) {
      k.run();
      return 1;
    }
  }
  return 0;
}
