// terminal/ftp_window.cpp -- the FTP window, its keys and its two menus.
#include "terminal/ftp_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/app.h"
#include "core/notify.h"
#include "core/words.h"
#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/presenter.h"
#include "screen/screen.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/ftp.h"

int16_t ftp_state = 0;

namespace {

constexpr int kBufferSize = 16000;
constexpr size_t kTrimAbove = 15000;
constexpr int kTakeMost = 4096;       // bytes taken from the line between two keys
constexpr size_t kListingLine = 120;
constexpr int kKeyEnded = 0x7FFF;     // pushed when the window must end without a key
constexpr int kCtrlQ = 17, kCtrlS = 19, kCtrlY = 25;
constexpr int kKeyCtrlHome = 256 + 0x77, kKeyCtrlEnd = 256 + 0x75;
constexpr int kKeyCtrlPgUp = 256 + 0x84, kKeyCtrlPgDn = 256 + 0x76;
constexpr int kKeyAltS = 256 + 0x1F, kKeyF11 = 256 + 0x85, kKeyF12 = 256 + 0x86;
constexpr MenuAttrs kMenuColours = {15, 0x70, 0x13, 0x17};

constexpr const char* kKeyLine =
    "  F1^rDIR^n  F2^rCD^n  F3^rBACK^n  F4^rTOP^n  F5^rGET^n  F6^rDISPLAY^n  F7^rCD+DIR^n  F8^rHELP^n  F9^rEXIT^n ";

struct FtpWindow {
  int window = -1;
  int editor = -1;
  int typed = 0;               // keys typed to the host since the last Enter
  bool refresh = false;        // a dir or cd was sent: its answer starts in a cleared window
  bool capture_stopped = false;
  bool ended = false;          // the window ends at the next key
  bool taking = false;         // the host's bytes are being taken
  int get_menu = -1;
  int options_menu = -1;
};

FtpWindow fw;

void screen_clear() {
  video_scroll(0, 0, 0, 24, 79, 0x07);
  video_set_cursor(0, 0);
}

void send_cd(const char* dir) {
  std::string line = std::string("cd \"").append(dir).append("\"");
  send_cr_line(line.c_str());
}

void send_dir() {
  send_cr_line("dir");
  fw.refresh = true;
}

// --- the text ------------------------------------------------------------

// The text from the top down to the cursor goes; the host is held meanwhile.
void trim() {
  if (fw.editor < 0) return;
  line_put(kXoff);
  size_t at = editor_position(fw.editor);
  std::string rest(editor_text(fw.editor) + at, editor_length(fw.editor) - at);
  editor_load(fw.editor, rest.data(), rest.size());
  editor_redraw(fw.editor);
  line_put(kXon);
}

void capture(char c) {
  if (fw.capture_stopped) return;
  const char* bytes = c == '\n' ? "\r\n" : &c;
  if (session_capture_write(bytes, c == '\n' ? 2 : 1) != 0) fw.capture_stopped = true;
}

// A line longer than the window can hold makes room as a line end does: the
// text above the cursor goes.  When even that leaves no room (the text
// below the cursor fills the window), the rest is lost and the kit says so.
void insert(const char* text, size_t n) {
  size_t before = editor_length(fw.editor);
  if (n == 0 || editor_insert(fw.editor, text, n) == 0) return;
  size_t took = editor_length(fw.editor) - before;
  trim();
  if (editor_insert(fw.editor, text + took, n - took) != 0) kit_message_box("ERROR", "Edit buffer is full");
}

// Bytes for the window, up to the line end at which it holds more than
// 15000 characters: then it is trimmed, and the rest goes in after.  (One
// insert for the lot otherwise: each lays the whole text out again.)
void show(const char* text, size_t n) {
  size_t at = 0;
  while (at < n) {
    size_t length = editor_length(fw.editor), end = at;
    bool cut = false;
    while (end < n && !cut) cut = text[end++] == kLf && length + (end - at) > kTrimAbove;
    insert(text + at, end - at);
    if (cut && editor_length(fw.editor) > kTrimAbove) trim();
    at = end;
  }
}

// What the host has sent, into the window.  The loop comes here whenever no
// key waits (the kit's idle hook).
void take_host_bytes() {
  // Not again while the message box of a full window waits for its key.
  if (fw.editor < 0 || fw.ended || fw.taking) return;
  fw.taking = true;
  char chunk[kTakeMost];
  size_t n = 0;
  for (int i = 0; i < kTakeMost && line_rx_ready(); i++) {
    int c = line_get();
    if (c < 0) break;
    if (c == kXon || c == kXoff) continue;
    c &= 0x7F;
    if (c == kBel) {
      kit_beep();
      continue;
    }
    if ((c >= kCr && c <= kEsc) || c == kNul) continue;
    chunk[n++] = static_cast<char>(c);
    capture(static_cast<char>(c));
  }
  show(chunk, n);
  if (n > 0) editor_redraw(fw.editor);
  if (!line_carrier() && !line_rx_ready()) {
    // Nothing more can come: the window ends as after a key, and the
    // session after it.
    stop_automation();
    fw.ended = true;
    kit_push_key(kKeyEnded);
  }
  fw.taking = false;
}

// --- the menus -------------------------------------------------------------

// Leaves the gateway: "quit" in the modem window, ^Z in a service session.
void exit_step() {
  if (session.manual_mode == 3) {
    send_cr_line("quit");
  } else {
    line_put(kSub);
  }
  fw.ended = true;
}

int get_binary(int) {
  ftp_get("binary");
  return 0;
}

int get_text(int) {
  ftp_get("ascii");
  return 0;
}

int display_text(int) {
  ftp_display(0);
  return 0;
}

int nothing(int) { return 0; }

int exit_host(int) {
  exit_step();
  ftp_state = 3;
  return 0;
}

int log_off(int) {
  exit_step();
  ftp_state = 5;
  return 0;
}

int shell_to_dos(int) {
  int w = win_open(0, 0, 24, 79, "", kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open online_win.  Aborting");
  win_print_at(w, 23, 0, "***  Type EXIT to resume ***", -1);
  presenter_suspend("\n***  Type EXIT to resume ***\n");
  dos_run(nullptr);
  presenter_resume();
  win_close(w);
  return 0;
}

int help(int) {
  send_cr_line("help");
  return 0;
}

struct Item {
  const char* text;
  MenuAction action;   // null: a separator
  const char* help;
};

const Item kGetItems[] = {
    {"GET as Binary File", get_binary, ""}, {"", nullptr, ""},
    {"GET as TEXT File", get_text, ""},     {"DISPLAY TEXT File", display_text, ""},
    {"Cancel", nothing, ""},                {"EXIT", exit_host, "Exit FTP Host"},
};

const Item kOptionItems[] = {
    {"Log Off", log_off, "Bail out and Hang up"},
    {"Shell to DOS", shell_to_dos, ""},
    {"EXIT", exit_host, "Exit FTP Host"},
    {"HELP", help, "Access FTP HELP System"},
};

int menu_build(const char* title, const Item* items, size_t n) {
  int menu = menu_create(2, 55, title, kMenuPulldown | kMenuFrame, kMenuColours, "NO HELP");
  if (menu < 0) kit_fatal("Unable to build the FTP menus.  Aborting");
  for (size_t i = 0; i < n; i++) {
    int kind = items[i].action ? kItemAction | kItemLeave : kItemSeparator;
    menu_item_add(menu, items[i].text, 0, kind, items[i].action, -1, nullptr, items[i].help);
  }
  return menu;
}

// --- the keys --------------------------------------------------------------

// After a key that acts: the window ends when the automation has stopped or
// an exit was asked for; otherwise a dir or cd just sent clears it.
int acted() {
  if (!interp.automation_active || fw.ended) return kEditorLeave;
  if (ftp_state == 3) {
    ftp_state = 1;
    return kEditorLeave;
  }
  if (fw.refresh) {
    trim();
    fw.refresh = false;
  }
  return 0;
}

// A one-line prompt's answer, copied out of the line buffer; "" cancelled.
std::string asked(const char* text) {
  if (notify_prompt(text) != 0) return "";
  return words.line;
}

int change_dir_typed() {
  std::string dir = asked("Change to what Directory: ");
  if (dir.empty()) return 0;
  send_cd(dir.c_str());
  fw.refresh = true;
  return 1;
}

// The text from the cursor to the end of its line.
std::string cursor_line() {
  const char* text = editor_text(fw.editor) + editor_position(fw.editor);
  size_t n = strcspn(text, "\n");
  return std::string(text, n < kListingLine ? n : kListingLine);
}

int on_enter() {
  if (fw.typed > 0) {
    line_put(kCr);
    fw.typed = 0;
    return acted();
  }
  FtpLineAction what = ftp_listing_line(cursor_line().c_str());
  if (what == kFtpLineIgnored) return 0;
  if (what == kFtpLineGet) menu_run(fw.get_menu);
  return acted();
}

int typed_key(int key) {
  if (fw.typed == 0) editor_set_position(fw.editor, editor_length(fw.editor));
  line_put(key < 256 ? key : 0);
  fw.typed++;
  return acted();
}

int on_key(int, int key) {
  if (fw.ended || key == kKeyEnded) return kEditorLeave;
  switch (key) {
    case kEtx: line_put(kEtx); return 0;
    case kSub: line_put(kSub); return 0;
    case kCtrlQ: case kCtrlS: case kKeyLeft: case kKeyRight: return 0;
    case kKeyUp: case kKeyDown: case kKeyPgUp: case kKeyPgDn: case kKeyHome: case kKeyEnd:
    case kKeyCtrlHome: case kKeyCtrlEnd: case kKeyCtrlPgUp: case kKeyCtrlPgDn: case kKeyDel:
    case kCtrlY: case kKeyAltS: case kKeyF11: case kKeyF12:
      return key;
    case kKeyF1: send_dir(); return acted();
    case kKeyF2: change_dir_typed(); return acted();
    case kKeyF3: send_cr_line("cd .."); return acted();
    case kKeyF4: send_cd("/"); fw.refresh = true; return acted();
    case kKeyF5: {
      std::string name = asked("GET what file?");
      if (!name.empty()) {
        words_split(name.c_str());
        menu_run(fw.get_menu);
      }
      return acted();
    }
    case kKeyF6: {
      std::string name = asked("GET what file?");
      if (!name.empty()) {
        words_split(name.c_str());
        ftp_display(1);
      }
      return acted();
    }
    case kKeyF7: change_dir_typed(); send_dir(); return acted();
    case kKeyF8: send_cr_line("help"); return acted();
    case kKeyF9: exit_step(); return kEditorLeave;
    case kKeyF10: case kKeyEsc:
      menu_run(fw.options_menu);
      if (ftp_state == 5) return kEditorLeave;
      return acted();
    case kKeyEnter: return on_enter();
    default: return typed_key(key);
  }
}

void title(int) { win_set_title(fw.window, " FTP "); }

// The window over rows 0-23, run until it ends.  Two beeps when it cannot
// be made.
void window_run() {
  fw.window = win_open(0, 0, 23, 79, "  FTP  ", kWinFrame | kWinShown, 0, 0, 1, ' ');
  fw.editor = fw.window < 0 ? -1 : editor_open(fw.window, kBufferSize, kEditInsert);
  if (fw.editor < 0) {
    if (fw.window >= 0) win_close(fw.window);
    fw.window = -1;
    kit_beep();
    kit_beep();
    return;
  }
  IdleHook idle = kit_idle_hook();
  kit_set_idle_hook(take_host_bytes);
  editor_set_hooks(fw.editor, title, on_key);
  editor_run(fw.editor);
  kit_set_idle_hook(idle);
  editor_close(fw.editor);
  win_close(fw.window);
  fw.editor = fw.window = -1;
}

// "FTP to what host: " and the gateway's logon.  0 at the gateway's prompt.
int connect() {
  std::string host = asked("FTP to what host: ");
  if (host.empty()) {
    host_pause(1);
    screen_clear();
    return 1;
  }
  send_cr_line(host.c_str());
  send_cr_line("");
  send_cr_line("");
  host_pause(1);
  screen_clear();
  if (host_wait_text("assword", 60) != 0) return 1;
  ftp_wait_prompt(0);
  if (!ftp_at_prompt()) {
    kit_beep();
    return 1;
  }
  return 0;
}

}  // namespace

FtpLineAction ftp_listing_line(const char* text) {
  char line[kListingLine + 1];
  snprintf(line, sizeof line, "%.120s", text);
  words_split(line);
  if (words.count == 0) return kFtpLineIgnored;
  const char* first = word(0);
  if (strncasecmp(first, "FTP>", 4) == 0 || (words.count == 2 && strncmp(first, "total", 5) == 0) ||
      (words.count == 1 && first[0] == '#')) {
    return kFtpLineIgnored;
  }
  char name[kListingLine + 1];
  const char* last = word(words.count - 1);
  if (strchr(first, '/')) {
    send_cd(first);
    return kFtpLineCd;
  }
  if (strncmp(first, "dr", 2) == 0) {
    send_cd(last);
    return kFtpLineCd;
  }
  if (strncmp(first, "lr", 2) == 0) {
    snprintf(name, sizeof name, "%s", strncmp(last, "->", 2) == 0 ? last + 2 : last);
    words_split(name);
    send_cd(name);
    return kFtpLineCd;
  }
  snprintf(name, sizeof name, "%s", strncmp(first, "-r", 2) == 0 ? last : first);
  words_split(name);
  return kFtpLineGet;
}

void ftp_menu_build() {
  if (ftp_state != 0) return;
  fw.get_menu = menu_build(" GET Options Menu ", kGetItems, sizeof kGetItems / sizeof kGetItems[0]);
  fw.options_menu = menu_build(" FTP Options Menu ", kOptionItems, sizeof kOptionItems / sizeof kOptionItems[0]);
  ftp_state = 1;
}

int ftp_run(int at_prompt) {
  ftp_menu_build();
  ftp_gateway.downloads = 0;
  fw.typed = 0;
  fw.refresh = false;
  fw.ended = false;
  fw.capture_stopped = false;
  ScreenImage saved;
  screen_save(&saved);
  kit_sound_switch(1);
  if (!at_prompt && connect() != 0) return 1;
  words_split("");
  int bottom = win_open(22, 0, 23, 79, "", kWinShown, 0, 0, 1, ' ');
  notify_status("");
  int keys = win_open(24, 1, 24, 78, "", kWinShown, 0, 0, 1, ' ');
  if (keys < 0) kit_fatal("Unable to open function window.  Aborting");
  win_print_coded(keys, 0, 0, kKeyLine);
  send_dir();
  window_run();
  win_close(keys);
  notify_status("");
  if (bottom >= 0) win_close(bottom);
  screen_restore(&saved);
  if (ftp_state == 5) {
    ftp_state = 1;
    service_logoff();
  } else if (ftp_gateway.downloads && session.manual_mode < 3) {
    if (!notify_ask("Download ALL new files NOW?")) ftp_gateway.downloads = 0;
  }
  ftp_state = 1;
  return 0;
}

int ftp_enter() {
  screen_clear();
  ftp_wait_prompt(1);
  screen_clear();
  if (ftp_at_prompt()) {
    ftp_run(1);
  } else if (session.manual_mode != 3) {
    if (run_line("send GO INTERNET FTP")) return 1;
    ftp_run(0);
  }
  if (session.manual_mode == 3) ftp_gateway.downloads = 0;
  if (app.session_completed || app.captures_waiting || app.stay_online) app.session_kind = 0;
  return 0;
}
