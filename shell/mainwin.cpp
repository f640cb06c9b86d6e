// shell/mainwin.cpp
#include "shell/mainwin.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/settings.h"
#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "shell/menus.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

constexpr int kMainStyle = 12294;   // frame, shown, not movable
constexpr int kAreaTop = 8, kAreaBottom = 21, kAreaLeft = 4, kAreaRight = 77;
constexpr int kLastSigRow = 19;
constexpr int kSigLineWidth = 41;

struct MainWindowState {
  int window = -1;
  bool started = false;
};

MainWindowState mw;

// A headless run whose keys are used up ends as Quit would.
uint16_t keys_ended() {
  fprintf(stderr, "orvik: no more keys for this headless run; ending.\n");
  shell_quit();
}

}  // namespace

void screen_setup() {
  if (!mw.started) {
    mw.started = true;
    if (video.mode == 0) video_reset();
    const char* mono = dos_getenv("ORVIK_MONO");
    if (mono && strcmp(mono, "1") == 0) video_use_monochrome(1);
    keyboard_set_end_handler(keys_ended);
    presenter_start();
  }
  kit_colours_reset();
  if (kit_adapter_mono()) {
    kit_defaults = {0x70, 0x07, 0x07};
    KitColours& k = kit_colours;
    k.green = k.cyan = k.red = k.magenta = k.brown = k.white;
  }
  kit_colour_sets_compose(app.colour_set == 1);
  win_cursor_show(0);
}

void main_window_open() {
  char title[64] = "";
  if (cfg->Courtesy[0]) snprintf(title, sizeof title, "Courtesy of %.41s", cfg->Courtesy);
  mw.window = win_open(0, 0, 23, 79, title, kMainStyle, 23, 78, 1, ' ');
  if (mw.window < 0) kit_fatal("Unable to open main_win.  Aborting");
  win_draw_hline(mw.window, 3, 0, 78, -1);
  win_print_at(mw.window, 0, 28, "ORVIK version 2.01", -1);
}

void main_window_hide() { win_hide(mw.window); }
void main_window_show() {
  win_show(mw.window);
  menus_raise();
  status_line_show();
}

void main_window_redraw() {
  free_memory_show();
  status_area_refresh();
}

int main_window_handle() { return mw.window; }

void main_window_reset() { mw.window = -1; }

void status_area_refresh() {
  char line[kAreaRight - kAreaLeft + 2];
  memset(line, ' ', sizeof line - 1);
  line[sizeof line - 1] = 0;
  for (int r = kAreaTop; r <= kAreaBottom; r++) win_print_at(mw.window, r, kAreaLeft, line, -1);
  int row = kAreaTop + 1;
  int unread = mailbox.unread_count;
  if (unread > 0) {
    char text[64];
    snprintf(text, sizeof text, " You have %d new MAIL message%s ", unread, unread > 1 ? "s" : "");
    win_print_at(mw.window, kAreaTop, 23, text, kit_colour_sets[1].highlight);
    row = kAreaTop + 2;
  }
  for (int i = 0; i < cfg->SigCount && i < kMaxSigs && row <= kLastSigRow; i++) {
    if (cfg->SigNewCount[i] == 0) continue;
    char text[80];
    snprintf(text, sizeof text, "%4d NEW Messages in %.20s SIG", cfg->SigNewCount[i], cfg->SigName[i]);
    char padded[80];
    snprintf(padded, sizeof padded, "%-*s", kSigLineWidth, text);
    win_print_at(mw.window, row++, 18, padded, -1);
  }
}
