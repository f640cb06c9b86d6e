// terminal/conversation.cpp
#include "terminal/conversation.h"

#include <cstdio>
#include <cstring>

#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "session/host.h"
#include "terminal/conference.h"
#include "terminal/online.h"

namespace {

// Keeps the conversation as one NUL-terminated text in cv and loads it whole into a read-only
// editor window. Incoming bytes pass through feed, which filters them, and append, which stores
// them and trims the oldest text. conversation_feed only marks the text as changed, so a
// conversation_refresh must follow before it is seen; conversation_show does both.
// conversation_open resets the text and the capture flag for each new conversation.
constexpr size_t kCapacity = kConversationBuffer - 1;   // what the editor holds
constexpr int kKeyCtrlHome = 256 + 0x77, kKeyCtrlEnd = 256 + 0x75, kKeyCtrlPgDn = 256 + 0x76;

struct Conversation {
  int window = -1;
  int editor = -1;
  char text[kConversationBuffer];
  size_t len = 0;
  bool changed = false;      // the editor does not show the latest text yet
  bool capture = true;       // the conversation still goes to SESSION.TMP
};

Conversation cv;

// Drops the first n bytes.
void drop_front(size_t n) {
  // The lengths are unsigned, so without this limit the subtraction below would wrap.
  if (n > cv.len) n = cv.len;
  memmove(cv.text, cv.text + n, cv.len - n);
  cv.len -= n;
  cv.text[cv.len] = '\0';
}

// The offset after the first `lines` line ends (the whole text when there
// are fewer).
size_t after_lines(int lines) {
  size_t at = 0;
  for (int i = 0; i < lines && at < cv.len; i++) {
    const void* lf = memchr(cv.text + at, '\n', cv.len - at);
    // In "a\nb\nc" two lines give 2, then 4, the offset of c; a text without a further line end
    // gives its full length.
    at = lf ? size_t(static_cast<const char*>(lf) - cv.text) + 1 : cv.len;
  }
  return at;
}

void append(char c) {
  if (cv.len == kCapacity) {
    // Full without a line end that passed the mark: the oldest lines go,
    // or, in one endless line, the oldest bytes.
    size_t n = after_lines(kConversationTrimLines);
    // When n reaches the end of the text, dropping it would empty the window; instead 15999 -
    // 15000 = 999 bytes go and 15000 stay.
    drop_front(n < cv.len ? n : kCapacity - kConversationTrimAt);
  }
  cv.text[cv.len++] = c;
  cv.text[cv.len] = '\0';
  // Trimming waits for a line end and removes whole lines, so the text still starts at the
  // beginning of a line.
  if (c == '\n' && cv.len > kConversationTrimAt) drop_front(after_lines(kConversationTrimLines));
  cv.changed = true;
}

void feed(const unsigned char* bytes, size_t n, bool captured) {
  char out[512];   // the bytes appended, as the capture writes them
  size_t o = 0;
  for (size_t i = 0; i < n; i++) {
    // Bit 7 goes before the tests, so 0x87 also counts as BEL.
    unsigned char c = bytes[i] & 0x7F;
    if (c == 7) {
      if (conference.bell_on) online_bell();
      continue;
    }
    if (c == 0 || (c >= 13 && c <= 27)) continue;
    append(char(c));
    if (!captured) continue;
    // The host's own CR was dropped above, so the capture gets one back before each LF.
    if (c == '\n') out[o++] = '\r';
    out[o++] = char(c);
    // One byte can add two here: from at most 509, o reaches at most 511 and stays inside the 512.
    if (o >= sizeof out - 2) {
      if (cv.capture && session_capture_write(out, o) != 0) cv.capture = false;
      o = 0;
    }
  }
  if (o > 0 && cv.capture && session_capture_write(out, o) != 0) cv.capture = false;
}

void title_set(const char* title) {
  char shown[84];
  snprintf(shown, sizeof shown, " %.80s ", title);
  win_set_title(cv.window, shown);
}

}  // namespace

void conversation_open(const char* title) {
  cv.len = 0;
  cv.text[0] = '\0';
  cv.changed = false;
  cv.capture = true;
  cv.window = win_open(0, 0, 23, 79, "", kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (cv.window < 0) kit_fatal("Unable to open conversation window.  Aborting");
  title_set(title);
  cv.editor = editor_open(cv.window, int(kConversationBuffer), kEditReadOnly | kEditWrap);
  if (cv.editor < 0) kit_fatal("Unable to open conversation window.  Aborting");
  editor_redraw(cv.editor);
}

void conversation_close() {
  cv.len = 0;
  cv.text[0] = '\0';
  if (cv.editor >= 0) editor_close(cv.editor);
  if (cv.window >= 0 && win_is_open(cv.window)) win_close(cv.window);
  cv.editor = cv.window = -1;
}

void conversation_retitle(const char* title) {
  if (cv.window >= 0) title_set(title);
}

void conversation_feed(const unsigned char* bytes, size_t n) { feed(bytes, n, true); }

void conversation_show(const char* text) {
  feed(reinterpret_cast<const unsigned char*>(text), strlen(text), false);
  conversation_refresh();
}

void conversation_refresh() {
  // With nothing new the editor is left alone, so a view the user scrolled back stays put until
  // more text arrives.
  if (!cv.changed || cv.editor < 0) return;
  cv.changed = false;
  editor_load(cv.editor, cv.text, cv.len);
  editor_set_position(cv.editor, cv.len);
  editor_redraw(cv.editor);
}

int conversation_scroll(int key) {
  switch (key) {
    case kKeyHome: case kKeyEnd: case kKeyPgUp: case kKeyPgDn: case kKeyUp: case kKeyDown:
    case kKeyLeft: case kKeyRight: case kKeyDel: case kKeyCtrlHome: case kKeyCtrlEnd: case kKeyCtrlPgDn:
      if (cv.editor >= 0) editor_key(cv.editor, key);
      // Counts as a scrolling key even when no editor is open.
      return 1;
    default:
      return 0;
  }
}

const char* conversation_text() { return cv.text; }
size_t conversation_length() { return cv.len; }
