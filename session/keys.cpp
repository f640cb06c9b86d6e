// session/keys.cpp -- what keys do while a session waits, and in the
// modem window.
#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/interp.h"
#include "session/host.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "vt/vt.h"

void session_manual_switch() {
  session.realtime_login = 1;
  notify_beep(1);
  capture_close();
  session.manual_mode = 1;
  notify_session("\n\n\n\nAutomated Session OFF.  ");
  notify_session("\nPlease continue session manually or press ESC to logoff.\n\n");
  plan_counts_clear();
}

namespace {

// The online options, when a screen lent them: 1 the session has ended.
int online_options_run() { return session_hooks.options ? session_hooks.options() : 0; }

}  // namespace

int session_esc_handler(uint16_t key) {
  if (key == kKeyAltV) {
    app.vt100_on = !app.vt100_on;
    if (app.vt100_on) {
      vt_prepare();
    } else if (session_hooks.screen_open) {
      session_hooks.screen_open();   // the session screen again, fresh
    }
    return 0;
  }
  if ((key & 0xFF) != kEsc) return 0;
  if (!session.manual_mode && !interp.logged_in) {
    line_put('\r');
    stop_automation();
    return 1;
  }
  if (!session.manual_mode && session.realtime_login == 0) {
    session.realtime_login = 2;
    session.manual_mode = 1;
    stop_automation();
    return 1;
  }
  if (online_options_run()) {
    stop_automation();
    session.realtime_login = 0;
    return 1;
  }
  return 0;
}

int session_key(uint16_t key) {
  if (!key) return 0;
  int ascii = key & 0xFF;
  if (ascii == kEsc || key == kKeyAltV) return session_esc_handler(key);
  if (session_hooks.hot_key && (ascii == 0 || ascii == 0xE0) && session_hooks.hot_key(256 + (key >> 8))) return 0;
  if (app.vt100_on) {
    vt_key(key);
  } else if (ascii) {
    line_put(ascii);
  }
  return 0;
}

int modem_window_key(uint16_t key) {
  int ascii = key & 0xFF;
  if (ascii == kEtx) {
    if (session.realtime_seen) {
      line_put(kEtx);
      return 0;
    }
    interp.redial_count = 5;
    return 1;
  }
  if (ascii == kEsc) {
    if (interp.logged_in && session.manual_mode != 1) {
      session_manual_switch();
      return 0;
    }
    if (session.manual_mode == 1 && !online_options_run()) return 0;
    interp.automation_active = 0;
    return 1;
  }
  if (key == kKeyAltV) {
    app.vt100_on = !app.vt100_on;
    if (app.vt100_on) notify_beep(1);
    return 0;
  }
  if (ascii) line_put(ascii);
  return 0;
}
