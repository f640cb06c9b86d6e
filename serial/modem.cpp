// serial/modem.cpp -- modem strings, hang-up, close, Ctrl-Break forwarding.
#include "serial/modem.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "serial/timer.h"

namespace {

constexpr ModemChars kDefaultChars = {'~', '!', '^', '|'};
constexpr const char* kDefaultHangup = "~~~+++~~~ATH0!";
constexpr unsigned kPauseTenths = 5;
constexpr unsigned kHangupWaitTenths = 10;

struct ModemState {
  ModemChars chars = kDefaultChars;
  char hangup[64] = "";
  int session_state = 0;
};

ModemState ms;

const char* hangup_string() { return ms.hangup[0] ? ms.hangup : kDefaultHangup; }

// Waits until the timer runs out, or until carrier goes off.
void wait_timer_or_no_carrier(TimerHandle t) {
  while (!timer_expired(t) && com_carrier()) {
  }
}

}  // namespace

void modem_set_chars(ModemChars chars) { ms.chars = chars; }

void modem_set_hangup_string(const char* text) {
  snprintf(ms.hangup, sizeof ms.hangup, "%s", text ? text : "");
}

void modem_set_session_state(int state) { ms.session_state = state; }

void modem_send_string(const char* text) {
  TimerHandle t = timer_alloc();
  for (const char* p = text; *p; p++) {
    char c = *p;
    if (c == ms.chars.pause) {
      timer_set(t, kPauseTenths);
      while (!timer_expired(t)) {
      }
      continue;
    }
    int out = uint8_t(c);
    if (c == ms.chars.cr) {
      out = kCr;
    } else if (c == ms.chars.esc) {
      out = kEsc;
    } else if (c == ms.chars.ctrl && uint8_t(p[1]) >= 0x40) {
      out = uint8_t(*++p) - 0x40;
    }
    com_put(out);
    pc_poll();   // the short gap between characters
  }
  timer_free(t);
}

void line_hangup() {
  if (!com_carrier()) {
    com_set_dtr(0);
    return;
  }
  line_message("Disconnecting...");
  com_set_dtr(0);
  TimerHandle t = timer_alloc();
  timer_set(t, kHangupWaitTenths);
  wait_timer_or_no_carrier(t);
  if (com_carrier()) {
    modem_send_string(hangup_string());
    timer_set(t, kHangupWaitTenths);
    wait_timer_or_no_carrier(t);
  }
  timer_free(t);
  line_message(com_carrier() ? "  Unable to hangup modem" : "  Off-line.");
  line_newline();
  com_flush_rx();
}

void line_close() {
  line_hangup();
  com_remove(com_get_port());
}

void break_forward() {
  if (ms.session_state != 0) com_put(kEtx);
}

void line_message(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    out += *p;
    if (*p == '\n') out += '\r';
  }
  notify_session(out.c_str());
}

void line_newline() { notify_session("\n\r"); }

void modem_reset() { ms = ModemState{}; }
