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
#include "shell/file_editor.h"
#include "shell/file_picker.h"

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

// A directory listing: the name chosen is not used further.
void file_list() { file_pick(0); }

template <int N>
void notepad() {
  char name[16];
  if (N == 0)
    snprintf(name, sizeof name, "NOTEPAD.TXT");
  else
    snprintf(name, sizeof name, "NOTEPAD%d.TXT", N);
  file_edit(name);
}

struct HotKey {
  int scan;
  void (*run)();
};

const HotKey kHotKeys[] = {
    {0x19, program_run},   // Alt-P
    {0x21, file_list},     // Alt-F
    {0x26, log_switch},    // Alt-L
    {0x2F, vt100_switch},  // Alt-V
    {0x31, notepad<0>},    // Alt-N
    {0x78, notepad<1>},    // Alt-1 .. Alt-5
    {0x79, notepad<2>},
    {0x7A, notepad<3>},
    {0x7B, notepad<4>},
    {0x7C, notepad<5>},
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
