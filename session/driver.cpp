// session/driver.cpp -- session_run and its steps: preparing, opening the
// line, the automated part with its switch to manual operation, the end.
#include "session/driver.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "serial/com.h"
#include "serial/modem.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "store/import.h"
#include "transfer/transfer.h"
#include "vt/vt.h"

namespace {

constexpr unsigned kRxBuffer = 8192;
constexpr unsigned kTxBuffer = 4096;
constexpr uint64_t kLowDisk = 64000;

// Esc stops a transfer; any other key that waits is dropped.  Ctrl-Break
// keeps its session meaning meanwhile.
int transfer_esc() {
  cleanup_poll_break();
  return (keyboard_read() & 0xFF) == kEsc;
}

// What a transfer or text upload lends from the session: the host's output
// through the reader, the stop on a lost carrier, and Esc.  (The online
// menu's ASCII download is terminal/online.cpp's capture_on.)
const TransferHooks kTransferHooks = {host_pass_pending, stop_automation, nullptr, transfer_esc};

// The emulator's answers go to the host.
void vt_send(int byte) { line_put(byte); }

}  // namespace

void session_state_reset() {
  int16_t realtime_seen = session.realtime_seen;
  session_reset();
  session.realtime_seen = realtime_seen;
  interp_reset();
  reader_reset();
  interp.automation_active = 3;
  uint64_t free_bytes = dos_free_space();
  reader.capture_limit = free_bytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int32_t>(free_bytes) - 1000;
  save_number_init();
  interp.download_number = static_cast<int16_t>(save_number);
  if (!host_line) host_line_install(line_ops_com());
  transfer_install_hooks(&kTransferHooks);
  vt_set_send(vt_send);
  vt_state.prepared = 0;   // each session's screen is prepared afresh
}

void session_parameters() {
  session.session_port = static_cast<int16_t>(cfg->CommPort - 1);
  session.session_baud = cfg->BaudRate;
  snprintf(interp.dial_command, sizeof interp.dial_command, "%s%s", cfg->DialPfix, cfg->PhoneNum);
  snprintf(session.session_user, sizeof session.session_user, "%s", cfg->Username);
  password_get(session.session_password);
  snprintf(session.session_name, sizeof session.session_name, "%s", cfg->RealName);
  transfer_protocol = cfg->Protocol;
  session.route = static_cast<int16_t>(route_from_access(cfg->Access));
  if (session.session_baud < 300 || session.session_port < 0) interp.automation_active = 0;
}


namespace {

void session_automated() {
  interp.carrier_watch = 1;
  while (interp.automation_active > 0 && session_hooks.plan_run) {
    session_hooks.plan_run();
    if (interp.stop_requested == 1) break;
  }
  if (session.realtime_login == 2 || app.stay_online) {
    session_manual_switch();
    interp.automation_active = 3;
    interp.stop_requested = 0;
    run_line("realtime");
    stop_automation();
  }
}

void session_messages() {
  if (!session.manual_mode) notify_session("ORVIK: QUORRA session initializing...\n");
  notify_session("\nPress ESC to abort at any time.\n");
  notify_sessionf("Port %d open at %d Baud\n", session.session_port + 1, session.session_baud);
  if (app.irq_override) notify_sessionf("IRQ %d installed.\n", app.irq_override);
  if (app.base_override) notify_sessionf("Base_Address %-#x installed.\n", app.base_override);
  notify_session("Dialing... ");
}

}  // namespace

void line_flush_both() {
  host_line->flush_rx();
  host_line->flush_tx();
}

void session_prepare() {
  if (session_hooks.screen_open) session_hooks.screen_open();
  session_parameters();
  plan_reset();
  if (session_hooks.plan_prepare) session_hooks.plan_prepare();
  if (app.vt100_on) vt_prepare();
  if (app.session_kind == 1 || app.session_kind == 2) {
    session.manual_mode = 1;
    session.realtime_seen = 1;
  }
  if (app.session_kind == 0 && dos_free_space() <= kLowDisk) {
    notify_beep(1);
    notify_session("Warning!  You are dangerously low on disk space!\n");
    notify_session("Press ESC now if you wish to abort login.\n");
  }
}

int line_open() {
  if (app.irq_override) com_set_irq(session.session_port, app.irq_override);
  if (app.base_override) {
    char base[16];
    snprintf(base, sizeof base, "%-X", app.base_override);
    com_set_address(session.session_port, base);
  }
  modem_set_chars(ModemChars{'~', '!', '^', '|'});
  modem_set_hangup_string("~~~+++~~~ATH0!");
  line_message("Initializing modem...");
  if (!com_install(session.session_port, kRxBuffer, kTxBuffer)) {
    notify_beep(1);
    return 1;
  }
  com_set_line(static_cast<unsigned>(session.session_baud), 8, 0, 1);
  unsigned flow = kFlowXonTransmit | kFlowXonReceive | kFlowCancelTrap;
  if (session.session_baud > 9600) flow |= kFlowRtsReceive | kFlowCtsTransmit;
  com_set_flow(flow);
  if (!com_carrier()) {
    modem_send_string("AT!");
    modem_send_string("~");
    com_flush_rx();
  }
  line_message("  Done.\n");
  session.port_open = 1;
  return 0;
}

void session_run() {
  session_state_reset();
  session_prepare();
  if (line_open() != 0) {
    interp.automation_active = 0;
  } else {
    CleanupRoutine break_before = nullptr;
    bool break_set = false;
    if (session_capture_open() == 0) {
      session_messages();
      clock_sleep_seconds(1);
      line_flush_both();
      break_before = cleanup_set_break_handler(break_forward);
      break_set = true;
      modem_set_session_state(1);
      if (interp.automation_active) session_automated();
      modem_set_session_state(0);
      notify_session("\nDisconnecting...\n");
      notify_session("\nReturning to ORVIK...\n");
    }
    modem_hangup_sequence();
    session_end();
    clock_sleep_seconds(1);
    line_flush_both();
    if (break_set) cleanup_set_break_handler(break_before);
    line_close();
  }
  app.stay_online = 0;
  if (session_hooks.screen_close) session_hooks.screen_close();
}
