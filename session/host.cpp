// session/host.cpp -- host_read_line, one pass of the reader.
#include "session/host.h"

#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "session/driver.h"
#include "session/interp.h"
#include "session/line.h"

Reader reader;

void reader_reset() { reader = Reader{}; }

namespace {

constexpr int kFlushMs = 50;             // the screen is brought up to date this often
constexpr int kKeyPollBytes = 256;       // keys are looked at least this often in a burst

uint64_t last_flush_ms;                  // when the terminal was last brought up to date

// Text for the session screen, collected and handed over in pieces.
struct ScreenOut {
  char text[512];
  int n;
};

void screen_flush(ScreenOut* out) {
  if (out->n == 0) return;
  out->text[out->n] = '\0';
  notify_session(out->text);
  out->n = 0;
}

void screen_add(ScreenOut* out, char c) {
  if (out->n >= static_cast<int>(sizeof out->text) - 4) screen_flush(out);
  out->text[out->n++] = c;
}

// --- the password's echo ---------------------------------------------------

void pending_push(char c) {
  if (reader.pending_count < static_cast<int>(sizeof reader.pending)) reader.pending[reader.pending_count++] = c;
}

// Runs one received byte through the echo mask.  What comes out (possibly
// nothing, possibly several bytes) is queued in reader.pending.
void mask_feed(char c) {
  int len = static_cast<int>(strlen(reader.secret));
  for (;;) {
    if (c == reader.secret[reader.secret_matched]) {
      if (++reader.secret_matched == len) {
        for (int i = 0; i < len; i++) pending_push('*');
        reader.secret_matched = 0;
      }
      return;
    }
    if (reader.secret_matched == 0) {
      pending_push(c);
      return;
    }
    // The partial match broke: its first byte goes out, the rest is tried
    // again from the start of the secret.
    char held[16];
    int n = reader.secret_matched;
    memcpy(held, reader.secret, static_cast<size_t>(n));
    reader.secret_matched = 0;
    pending_push(held[0]);
    for (int i = 1; i < n; i++) mask_feed(held[i]);
  }
}

void mask_release() {
  for (int i = 0; i < reader.secret_matched; i++) pending_push(reader.secret[i]);
  reader.secret_matched = 0;
}

// The next received byte (7 bits, after the echo mask), or -1.
int next_byte() {
  for (;;) {
    if (reader.pending_next < reader.pending_count) return static_cast<unsigned char>(reader.pending[reader.pending_next++]);
    reader.pending_next = reader.pending_count = 0;
    if (!line_rx_ready()) return -1;
    int c = line_get() & 0x7F;
    if (c == 0) return -1;
    if (!reader.secret_armed) return c;
    mask_feed(static_cast<char>(c));
  }
}

// --- the reader's phrase rules ----------------------------------------------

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

// A key typed while the reader waits.  Returns 1 when it stopped the pass.
int key_typed(uint16_t key) {
  int ascii = key & 0xFF;
  if (ascii == kEsc || key == kKeyAltV) return session_esc_handler(key);
  if (ascii != 0) line_put(ascii);
  return 0;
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
  memset(reader.secret, 0, sizeof reader.secret);
}

int host_read_line(int limit, char* buffer, int size, const char* pattern, int pattern_mode) {
  uint32_t deadline = line_ticks() + static_cast<uint32_t>(limit);
  int len = 0;
  int checked = 0;           // buffer length at the last pattern search
  int since_keys = kKeyPollBytes;
  ScreenOut out;
  out.n = 0;
  int cap = size - 1 < kPassBuffer - 1 ? size - 1 : kPassBuffer - 1;
  int result = -1;
  buffer[0] = '\0';

  while (result < 0) {
    if (++since_keys >= kKeyPollBytes) {
      since_keys = 0;
      uint64_t now = clock_ms();
      if (now - last_flush_ms >= kFlushMs) {
        screen_flush(&out);
        presenter_flush();
        cleanup_poll_break();
        last_flush_ms = now;
      }
      uint16_t key = keyboard_read();
      if (key && key_typed(key)) {
        result = kReadFound;
        break;
      }
    }
    int c = next_byte();
    if (c >= 0) {
      // What the screen shows.
      if (c == '\f') {
        screen_add(&out, '\f');
      } else if (c == '\b' && session.manual_mode) {
        screen_add(&out, '\b');
        screen_add(&out, ' ');
        screen_add(&out, '\b');
      } else if (c >= 8 && c != '\r' && (c <= 12 || c >= 28)) {
        screen_add(&out, static_cast<char>(c));
      }
      if (c == '\n') {
        result = kReadLine;
        if (reader.secret_armed && len > 0) host_secret_clear();
        break;
      }
      if (c == '\r' || c < 8 || (c > 12 && c < 28)) continue;
      if (len < cap) buffer[len++] = static_cast<char>(c);
      buffer[len] = '\0';
      if (reader.capture_pending_end && strstr(buffer, "-*-")) {
        capture_end_reached(interp.group3_active);
      } else if (!interp.press_return_done && strncmp(buffer, "Press RETURN", 12) == 0) {
        line_put('\r');
        interp.press_return_done = 1;
      } else if (reader.prompt_watch == 1 && c == '>') {
        reader.prompt_watch = 2;
      }
      if (len > kReadCut) {
        int32_t left = static_cast<int32_t>(deadline - line_ticks());
        result = left < 1 ? 1 : left > 999 ? 999 : left;
      }
      continue;
    }

    // Nothing waiting on the line.
    since_keys = kKeyPollBytes;
    screen_flush(&out);
    if (pattern_mode == 1 && len > checked) {
      checked = len;
      if (pattern && strstr(buffer, pattern)) {
        result = kReadFound;
        break;
      }
    }
    if (reader.action_watch && strncmp(buffer, "ACTION>", 7) == 0) {
      if (reader.capture_pending_end) capture_end_reached(1);
      result = kReadQuiet;
      break;
    }
    if (reader.prompt_watch == 2) {
      reader.prompt_watch = 0;
      reader.prompt_seen = 1;
      result = kReadQuiet;
      break;
    }
    if (static_cast<int32_t>(line_ticks() - deadline) >= 0) {
      result = kReadQuiet;
      break;
    }
    clock_idle(10);
  }
  buffer[len] = '\0';
  screen_flush(&out);
  return result;
}

void host_pass_pending() {
  char buffer[kPassBuffer];
  while (line_rx_ready() && interp.automation_active) {
    capture_line(buffer, host_read_line(1, buffer, sizeof buffer, nullptr, 0));
  }
}
