// terminal/conference.cpp -- conference_run and the conversation's keys.
#include "terminal/conference.h"

#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/words.h"
#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "screen/screen.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/interp.h"
#include "session/line.h"
#include "terminal/conversation.h"
#include "terminal/prompt_box.h"

Conference conference = {kConfUnbuilt, "", 1, -1, -1};

namespace {

constexpr const char* kJoinTitle = "Press F5 to JOIN a Conference";
constexpr const char* kTitle = "CONFERENCE";
constexpr const char* kEntryTitle = " Type your Message and then press RETURN to send, ESC to abort. ";
constexpr const char* kKeyLine =
    " F1^rWHO^n  F2^rPAGE^n  F3^rSEND^n  F4^rReSEND^n  F5^rJOIN^n  F6^rNAME^n  F7^rEXIT^n  F9^rCOMMAND^n  F10^rMENU^n";
constexpr const char* kJoinHint = " Type NUMBER of existing group, a NAME to create one";
constexpr PromptBox kWidePrompt = {20, 2, 22, 77, 64};
constexpr int kEntryBuffer = 225;
constexpr size_t kMessageMax = 254;
constexpr size_t kAddressee = 20;   // of a name typed for a private message
constexpr uint64_t kFlushMs = 50;   // the terminal brought up to date this often in a burst
constexpr int kCtrlC = 3, kCtrlZ = 26;

bool in_progress() { return interp.automation_active != 0; }

// The key that waits, 0 none.
int key_waiting() {
  if (kit_keys_queued()) return kit_get_key();
  uint16_t word = keyboard_read();
  return word ? keyboard_code(word) : 0;
}

// The host's bytes go into the conversation while no key waits; the window
// shows all of them before a key acts.  Returns the key, or 0 once the
// session is over (the carrier gone, or the automation stopped).
int next_key() {
  uint64_t flushed = clock_ms();
  for (;;) {
    int key = key_waiting();
    if (key) {
      conversation_refresh();
      return key;
    }
    unsigned char bytes[256];
    size_t n = 0;
    while (n < sizeof bytes && line_rx_ready()) bytes[n++] = static_cast<unsigned char>(line_get());
    if (n > 0) {
      conversation_feed(bytes, n);
      if (clock_ms() - flushed >= kFlushMs) {
        conversation_refresh();
        presenter_flush();
        flushed = clock_ms();
      }
      continue;
    }
    if (!line_carrier()) stop_automation();
    if (!in_progress()) return 0;
    conversation_refresh();
    presenter_flush();
    flushed = clock_ms();
    cleanup_poll_break();
    clock_idle(10);
  }
}

// F3 (and F4 with no one to send to yet): a private message.
void private_message(bool ask_name) {
  if (ask_name) {
    if (notify_prompt("Send to what user?") != 0) return;
    snprintf(conference.conf_send_to, sizeof conference.conf_send_to, "%.*s", int(kAddressee), words.line);
  }
  char text[kMaxFieldLen + 1];
  if (prompt_box(kWidePrompt, "Message:", text, sizeof text) != 0) return;
  char line[sizeof conference.conf_send_to + sizeof text + 8];
  snprintf(line, sizeof line, "/SEND %s %s", conference.conf_send_to, text);
  conference_send(line, 1);
}

void join() {
  win_hide(conference.keys_window);
  int16_t was = conference.conf_state;
  if (was == kConfWaitJoin) {
    conference.conf_state = kConfJoining;
  } else {
    notify_status(kJoinHint);
  }
  if (notify_prompt("Join what group NUMBER") == 0) {
    char line[kLineBufferSize + 8];
    snprintf(line, sizeof line, "/JOIN %s", words.line);
    conference_send(line, 0);
    conversation_retitle(kTitle);
    conference.conf_state = kConfIdle;
  } else {
    conference.conf_state = was;
  }
  notify_status("");
  win_show(conference.keys_window);
}

void command() {
  char text[kMaxFieldLen + 1];
  if (prompt_box(kWidePrompt, "Command:", text, sizeof text) != 0) return;
  char line[sizeof text + 2];
  snprintf(line, sizeof line, "%s%s", text[0] == '/' ? "" : "/", text);
  conference_send(line, 0);
}

struct Entry {
  bool taken;   // Enter ended the entry
};

Entry entry;

int entry_key(int, int key) {
  if (key == kKeyEnter) {
    entry.taken = true;
    return kEditorLeave;
  }
  return key == kKeyEsc ? kEditorLeave : key;
}

// A typed key starts a message in the entry window; Enter sends it.
void message(int first) {
  int w = win_open(21, 1, 24, 78, kEntryTitle, kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open entry window.  Aborting");
  int ed = editor_open(w, kEntryBuffer, kEditInsert | kEditWrap);
  if (ed < 0) kit_fatal("Unable to open entry window.  Aborting");
  entry.taken = false;
  editor_set_hooks(ed, nullptr, entry_key);
  kit_push_key(first);
  editor_run(ed);
  char text[kEntryBuffer + 1];
  snprintf(text, sizeof text, "%s", editor_text(ed));
  editor_close(ed);
  win_close(w);
  size_t n = strlen(text);
  if (entry.taken && n >= 1 && n <= kMessageMax) conference_send(text, 1);
}

// 1 when the key ends the conversation.
int key_act(int key) {
  switch (key) {
    case kCtrlC: line_put(kEtx); return 0;
    case kCtrlZ: line_put(kSub); return 0;
    case kKeyF1: conference_send("/WHO", 0); return 0;
    case kKeyF2: conference_ask_send("Page what user?", "/PAGE "); return 0;
    case kKeyF3: private_message(true); return 0;
    case kKeyF4: private_message(conference.conf_send_to[0] == '\0'); return 0;
    case kKeyF5: join(); return 0;
    case kKeyF6: conference_ask_send("NickName you want to use:", "/NAME "); return 0;
    case kKeyF7: line_put(kSub); return 1;
    case kKeyF9: command(); return 0;
    case kKeyF10: case kKeyEsc: return conference_options();
    default: break;
  }
  if (conversation_scroll(key)) return 0;
  if (key == kKeyTab || (key >= ' ' && key < 256 && key != 127)) {
    message(key);
  } else if (key >= 256 && session_hooks.hot_key) {
    session_hooks.hot_key(key);   // the notepads and the other Alt keys
  }
  return 0;
}

void conversation_run() {
  NotifyOps before = notify_current();
  NotifyOps mine{};
  mine.session = conversation_show;   // a transfer's messages
  notify_install(&mine);
  for (;;) {
    int key = next_key();
    if (!key || key_act(key) || !in_progress()) break;
  }
  notify_install(&before);
}

}  // namespace

int conference_run() {
  if (conference.conf_state == kConfUnbuilt) conference_menu_build();
  ScreenImage saved;
  screen_save(&saved);
  conference.conf_send_to[0] = '\0';
  conference.bell_on = 1;
  int rc = run_line("answers > /WID 75");
  if (rc == 0) rc = run_line("waitfor NCE>");
  if (rc != 0) {
    conference.conf_state = kConfIdle;
    return rc;
  }
  int bottom = win_open(22, 0, 23, 79, "", kWinShown, 0, 0, 1, ' ');
  notify_status("");
  conference.keys_window = win_open(24, 1, 24, 78, "", kWinShown, 0, 0, 1, ' ');
  if (conference.keys_window < 0) kit_fatal("Unable to open function window.  Aborting");
  win_print_coded(conference.keys_window, 0, 0, kKeyLine);
  conference_send("/WHO", 0);
  conversation_open(kJoinTitle);
  conference.conf_state = kConfWaitJoin;
  conversation_run();
  conversation_close();
  win_close(conference.keys_window);
  conference.keys_window = -1;
  if (bottom >= 0) win_close(bottom);
  screen_restore(&saved);
  if (conference.conf_state == kConfLogOff) {
    service_logoff();
  } else if (in_progress()) {
    conference_send("/ECHO", 0);
  }
  conference.conf_state = kConfIdle;
  return 0;
}
