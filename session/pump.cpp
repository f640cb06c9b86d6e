// session/pump.cpp -- the reader's byte pump and the password's echo mask.
#include "session/pump.h"

#include <cstring>
#include <string.h>

#include "core/app.h"
#include "platform/ascii.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "vt/vt.h"

namespace {

// --- the echo mask and the queue ---------------------------------------------

void queue_push(char c) {
  if (reader.pending_count < static_cast<int>(sizeof reader.pending)) reader.pending[reader.pending_count++] = c;
}

// Runs one received byte through the echo mask: possibly nothing comes
// out, possibly several bytes.
void mask_feed(char c) {
  int len = static_cast<int>(strlen(reader.secret));
  for (;;) {
    if (c == reader.secret[reader.secret_matched]) {
      if (++reader.secret_matched == len) {
        for (int i = 0; i < len; i++) queue_push('*');
        reader.secret_matched = 0;
      }
      return;
    }
    if (reader.secret_matched == 0) {
      queue_push(c);
      return;
    }
    // The partial match broke: its first byte goes out, the rest is tried
    // again from the start of the secret.
    char held[16];
    int n = reader.secret_matched;
    memcpy(held, reader.secret, static_cast<size_t>(n));
    reader.secret_matched = 0;
    queue_push(held[0]);
    for (int i = 1; i < n; i++) mask_feed(held[i]);
    explicit_bzero(held, sizeof held);
  }
}

void mask_release() {
  for (int i = 0; i < reader.secret_matched; i++) queue_push(reader.secret[i]);
  reader.secret_matched = 0;
}

// The next byte out of the queue; the queue is wiped once it is empty, so
// no echo of the secret stays behind in it.
int queue_take() {
  int c = static_cast<unsigned char>(reader.pending[reader.pending_next++]);
  if (reader.pending_next >= reader.pending_count) {
    explicit_bzero(reader.pending, sizeof reader.pending);
    reader.pending_next = reader.pending_count = 0;
  }
  return c;
}

// --- the pass's rules ----------------------------------------------------------

void screen_add(ReaderPass* p, char c) {
  if (p->screen_len < kPassScreen) p->screen[p->screen_len++] = c;
}

// What of a byte the session screen shows: FF clears it, BS in manual
// operation rubs out; CR, BEL and the codes 0-7 and 14-27 are not shown.
void show(ReaderPass* p, int c) {
  if (c == kFf) {
    screen_add(p, kFf);
  } else if (c == kBs && session.manual_mode) {
    screen_add(p, kBs);
    screen_add(p, ' ');
    screen_add(p, kBs);
  } else if (c >= kBs && c != kCr && (c <= kFf || c > kEsc)) {
    screen_add(p, static_cast<char>(c));
  }
}

// A forum, topic or catalog capture reached its end marker.
void capture_end_reached(int in_database) {
  app.captures_waiting = 1;
  app.session_completed = 1;
  reader.capture_pending_end = 0;
  int sig = reader.current_sig;
  if (sig < 0 || sig >= kMaxSigs) return;
  if (in_database) {
    reader.sig_db_captured[sig] = 1;
  } else {
    reader.sig_forum_captured[sig] = 1;
  }
}

// The rules looked at after each character added to the line.
void after_append(ReaderPass* p, int c) {
  if (reader.capture_pending_end && strstr(p->text, "-*-")) {
    capture_end_reached(interp.group3_active);
  } else if (!interp.press_return_done && strncmp(p->text, "Press RETURN", 12) == 0) {
    p->send_cr = 1;
    interp.press_return_done = 1;
  } else if (reader.prompt_watch == 1 && c == '>') {
    reader.prompt_watch = 2;
  }
}

}  // namespace

void host_secret_arm(const char* secret) {
  snprintf(reader.secret, sizeof reader.secret, "%s", secret);
  reader.secret_matched = 0;
  reader.secret_armed = 0;
}

void host_secret_sent(const char* text) {
  if (reader.secret[0] && strcmp(text, reader.secret) == 0) reader.secret_armed = 1;
}

void host_secret_clear() {
  if (reader.secret_armed) mask_release();
  reader.secret_armed = 0;
  explicit_bzero(reader.secret, sizeof reader.secret);
}

void pass_begin(ReaderPass* p, char* buffer, int size) {
  p->text = buffer;
  p->cap = size - 1 < kPassBuffer - 1 ? size - 1 : kPassBuffer - 1;
  p->len = 0;
  p->checked = 0;
  p->screen_len = 0;
  p->send_cr = 0;
  buffer[0] = '\0';
}

void pump_put(int raw) {
  // The emulator sees the bytes whole (it ignores those with bit 7 set);
  // without it they are masked to 7 bits.
  int c = app.vt100_on ? raw & 0xFF : raw & 0x7F;
  if (c == kNul) return;
  if (reader.secret_armed) {
    mask_feed(static_cast<char>(c));
  } else {
    queue_push(static_cast<char>(c));
  }
}

int pump_queued() { return reader.pending_count - reader.pending_next; }

int pass_take(ReaderPass* p, int32_t ticks_left) {
  int c = queue_take();
  if (app.vt100_on) {
    // The emulator shows the byte; a control sequence leaves nothing in the
    // line, and one that moves to another line or erases ends it.
    vt_prepare();
    int cls = vt_feed(c);
    if (cls == kVtControl) return -1;
    if (cls == kVtNewLine) c = kLf;
  } else {
    c &= 0x7F;   // a byte queued while VT100 was still on
    show(p, c);
  }
  if (c == kLf) {
    if (reader.secret_armed && p->len > 0) host_secret_clear();
    return kReadLine;
  }
  if (c == kCr || c < kBs || (c > kCr && c <= kEsc)) return -1;
  if (p->len < p->cap) p->text[p->len++] = static_cast<char>(c);
  p->text[p->len] = '\0';
  after_append(p, c);
  if (p->len > kReadCut) return ticks_left < 1 ? 1 : ticks_left > 999 ? 999 : ticks_left;
  return -1;
}

int pass_quiet(ReaderPass* p, const char* pattern, int pattern_mode) {
  if (pattern_mode == 1 && p->len > p->checked) {
    p->checked = p->len;
    if (pattern && strstr(p->text, pattern)) return kReadFound;
  }
  if (reader.action_watch && strncmp(p->text, "ACTION>", 7) == 0) {
    if (reader.capture_pending_end) capture_end_reached(1);
    return kReadQuiet;
  }
  if (reader.prompt_watch == 2) {
    reader.prompt_watch = 0;
    reader.prompt_seen = 1;
    return kReadQuiet;
  }
  return -1;
}
