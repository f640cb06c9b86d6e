// session/modemwin.cpp -- the modem window: a plain terminal on the
// configured port, without dialing and without capture.
#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "serial/modem.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"

namespace {

void show_byte(int c) {
  if (c == '\r' || c == kXon || c == kXoff || c == 0) return;
  char text[4] = {static_cast<char>(c), 0, 0, 0};
  if (c == '\b') {
    text[1] = ' ';
    text[2] = '\b';
  }
  notify_session(text);
}

void window_loop() {
  while (interp.automation_active == 3) {
    uint16_t key = keyboard_read();
    if (key && modem_window_key(key)) break;
    if (!key && keyboard_exhausted()) break;   // a scripted run has no more keys
    int got = 0;
    while (line_rx_ready()) {
      show_byte(line_get() & 0x7F);
      got = 1;
    }
    if (!got) {
      presenter_flush();
      clock_idle(10);
    }
  }
}

}  // namespace

void modem_window() {
  session_state_reset();
  session.manual_mode = 3;
  session_parameters();
  if (session_hooks.screen_open) session_hooks.screen_open();
  if (interp.automation_active) {
    session_capture_open();
    if (line_open() != 0) {
      notify_beep(1);
    } else {
      CleanupRoutine break_before = cleanup_set_break_handler(break_forward);
      modem_set_session_state(1);
      if (!line_carrier()) send_cr_line("AT");
      window_loop();
      modem_set_session_state(0);
      line_flush_both();
      modem_hangup_sequence();
      clock_sleep_seconds(1);
      cleanup_set_break_handler(break_before);
      line_close();
    }
  } else {
    notify_beep(1);
  }
  session_end();
  if (session_hooks.screen_close) session_hooks.screen_close();
}
