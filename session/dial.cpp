// session/dial.cpp -- the dial command and the hang-up between dial
// attempts and at session end.
#include "core/notify.h"
#include "session/driver.h"
#include "session/interp.h"
#include "session/line.h"

namespace {

// Shows what the line has received so far.
void show_received() {
  char text[2] = {0, 0};
  while (line_rx_ready()) {
    int c = line_get() & 0x7F;
    if (c == 0 || c == '\r') continue;
    text[0] = static_cast<char>(c);
    notify_session(text);
  }
}

}  // namespace

void modem_dial() {
  if (!interp.automation_active || interp.stop_requested) return;
  send_cr_line(interp.dial_command);
}

void modem_hangup_sequence() {
  show_received();
  if (!line_carrier()) return;
  line_pace(9);
  show_received();
  if (!line_carrier()) return;
  host_line->hangup();
  line_pace(18);
  if (!line_carrier()) return;
  line_pace(18);
  if (!line_carrier()) return;
  for (int i = 0; i < 3; i++) {
    line_put('+');
    line_pace(i < 2 ? 4 : 36);
  }
  show_received();
  send_cr_line("ATH");
  line_pace(9);
  show_received();
}
