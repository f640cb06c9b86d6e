// terminal/online.cpp -- the online window and its options pop-up.
#include "terminal/online.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/window.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/conference.h"
#include "tasks/ftp.h"
#include "terminal/conference.h"
#include "terminal/ftp_window.h"
#include "terminal/prompt_box.h"
#include "terminal/protocol_menu.h"
#include "transfer/transfer.h"
#include "vt/vt.h"

namespace {

constexpr int kAreaTop = 1, kAreaLeft = 1;   // inside the frame
constexpr int kAreaRows = 22, kAreaCols = 78;

struct OnlineWindow {
  int window;     // the kit window of the frame, -1 before the first open
  int row, col;   // the cursor inside the text area
  uint8_t attr;   // the text colour of the window
};

OnlineWindow win = {-1, 0, 0, 0x07};

void area_clear() {
  video_scroll(0, kAreaTop, kAreaLeft, kAreaTop + kAreaRows - 1, kAreaLeft + kAreaCols - 1, win.attr);
  win.row = win.col = 0;
}

void new_line() {
  win.col = 0;
  if (++win.row < kAreaRows) return;
  win.row = kAreaRows - 1;
  video_scroll(1, kAreaTop, kAreaLeft, kAreaTop + kAreaRows - 1, kAreaLeft + kAreaCols - 1, win.attr);
}

void put_char(unsigned char c) {
  switch (c) {
    case '\n': new_line(); return;
    case '\r': win.col = 0; return;
    case '\b':
      if (win.col > 0) win.col--;
      return;
    case '\f': area_clear(); return;
    case '\t':
      win.col = (win.col / 8 + 1) * 8;
      if (win.col >= kAreaCols) new_line();
      return;
    case 7: return;
    default: break;
  }
  if (win.col >= kAreaCols) new_line();
  video_put(kAreaTop + win.row, kAreaLeft + win.col, c, win.attr);
  win.col++;
}

// One key for the pop-up; a headless run without keys left answers ESC.
uint16_t popup_key() {
  for (;;) {
    uint16_t key = keyboard_read();
    if (key) return key;
    if (keyboard_exhausted()) return kEsc;
    presenter_flush();
    clock_idle(50);
  }
}

// A pop-up choice: 0-9, letters 10-35, ESC 0, anything else -1.
int popup_choice(uint16_t key) {
  int c = key & 0xFF;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return c == kEsc ? 0 : -1;
}

const char* const kOptionLines[] = {"1  Upload File", "2  Download File", "3  Shell to DOS",
                                    "4  Logoff",      "5  Conference",    "6  FTP"};
constexpr int kOptions = sizeof kOptionLines / sizeof kOptionLines[0];
static_assert(kOptions == 6, "the six online options");

int option_menu() {
  ScreenImage saved;
  screen_save(&saved);
  int w = win_open(14, 55, 23, 77, "Option", kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open online_opt.  Aborting");
  for (int i = 0; i < kOptions; i++) win_print_at(w, i, 1, kOptionLines[i], -1);
  win_print_at(w, 7, 1, "Selection:", -1);
  presenter_flush();
  int choice = popup_choice(popup_key());
  win_close(w);
  screen_restore(&saved);
  return choice;
}

constexpr int kAscii = 7;

// Upload (1) or download (2) with the protocol the user picks.
void online_transfer(int upload) {
  ScreenImage saved;
  screen_save(&saved);
  int choice = protocol_menu();
  screen_restore(&saved);
  if (choice == 0) return;
  if (choice < 1 || choice > kAscii) {
    notify_beep(1);
    return;
  }
  if (choice == kAscii && !upload) {
    capture_on();
    return;
  }
  protocol_from_choice(choice);
  if (upload || choice == kAscii || transfer_protocol <= 2) {
    filename_prompt();
    if (typed_name[0] == '\0') {
      notify_beep(1);
      return;
    }
    snprintf(transfer_request, sizeof transfer_request, "%.127s", typed_name);
  } else {
    snprintf(transfer_request, sizeof transfer_request, "Default.TMP");
  }
  if (upload) {
    if (choice == kAscii) {
      text_upload(transfer_request);
    } else {
      transfer_upload();
    }
    return;
  }
  transfer_use_download_dir(1);
  transfer_download();
  transfer_use_download_dir(0);
}

// The FTP front end over the gateway, then the files it fetched down from
// the workspace when there are any.  1 when the session has ended.
int online_ftp() {
  static bool running = false;
  if (running) {
    notify_beep(1);
    return 0;
  }
  running = true;   // ftp_enter starts on a cleared screen
  ftp_enter();
  running = false;
  if (!ftp_gateway.downloads) return 0;
  int logoff = notify_ask("Auto-Logoff after downloads?");
  ftp_workspace_fetch();
  if (!logoff) return 0;
  line_put(kSub);
  service_logoff();
  stop_automation();
  return 1;
}

}  // namespace

void online_window_write(const char* text) {
  if (win.window < 0) return;
  for (const char* p = text; *p; p++) put_char(static_cast<unsigned char>(*p));
  video_set_cursor(kAreaTop + win.row, kAreaLeft + (win.col < kAreaCols ? win.col : kAreaCols - 1));
}

void online_window_open() {
  // The frame and title are the kit's; the text inside is written straight
  // into video memory, which keeps the session screen quick at full speed.
  if (win.window >= 0 && win_is_open(win.window)) win_close(win.window);
  win.window = win_open(0, 0, 23, 79, "ONLINE", kWinFrame | kWinShown, kAreaRows, kAreaCols, 1, ' ');
  if (win.window < 0) kit_fatal("Unable to open online_win.  Aborting");
  win.attr = kit_colour_sets[1].text;
  area_clear();
  video_set_cursor(kAreaTop, kAreaLeft);
  NotifyOps ops{};
  ops.session = online_window_write;
  notify_install(&ops);
}

void online_window_close() {
  if (win.window >= 0 && win_is_open(win.window)) win_close(win.window);
  win.window = -1;
}

char typed_name[255];

void filename_prompt() {
  constexpr PromptBox kFilename = {20, 30, 22, 78, 36};
  prompt_box(kFilename, "Filename:", typed_name, sizeof typed_name);
}

void online_command_processor(const char* note) {
  presenter_suspend(note);
  dos_run(nullptr);
  presenter_resume();
}

void online_shell() {
  constexpr const char* kHint = "/// Type EXIT to Resume with your Online Session ///";
  notify_session("\n");
  notify_session(kHint);
  notify_session("\n");
  ScreenImage saved;
  screen_save(&saved);
  char note[80];
  snprintf(note, sizeof note, "\n%s\n\n", kHint);
  online_command_processor(note);
  screen_restore(&saved);
  notify_session("/// Back online! //");
  send_cr_line("/");
}

int online_options() {
  if (!line_carrier()) return 1;
  int choice = option_menu();
  if (choice == 1 || choice == 2) {
    online_transfer(choice == 1);
    return 0;
  }
  if (choice == 3) {
    online_shell();
    return 0;
  }
  if (choice == 4) {
    if (session.manual_mode < 3 && interp.logged_in) {
      session.manual_mode = 3;
      line_put(kSub);
      service_logoff();
    }
    stop_automation();
    return 1;
  }
  if (choice == 5) {
    conference_enter();
    return 0;
  }
  if (choice == 6) return online_ftp();
  notify_beep(1);
  return 0;
}

// 880 Hz for 125 ms (two ticks and a bit).
void online_bell() {
  screen_sound(880);
  screen_wait_ticks(2);
  screen_nosound();
}

void online_install() {
  vt_set_bell(online_bell);
  static const SessionHooks kHooks = {
      .screen_open = online_window_open,
      .screen_close = online_window_close,
      .options = online_options,
      .conference = conference_run};
  session_hooks_install(&kHooks);
}
