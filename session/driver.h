// session/driver.h -- the session driver: from the first modem command to
// the session log line.
//
// session_run takes one session of the kind app.session_kind: it opens the
// port and initialises the modem, creates SESSION.TMP, runs the session plan
// (dial with redials, the route's logon, the service login, the tasks,
// logoff), hangs up, closes everything and appends to session.log when the
// logoff was reached.  ESC while dialing gives up the session; ESC after
// login hands the line to the user ("Automated Session OFF.").
//
// Routes, chosen by the settings' Access text (case-insensitive prefix):
//   "Telenet" / "SprintNet"  SprintNet logon
//   "Tymnet"                 Tymnet logon
//   "20/20"                  Tymnet logon to the settings' NetHost
//   "PTT"                    the user's own dialogue in ptt.txt
//   anything else            direct
#pragma once
#include <cstdint>

constexpr uint16_t kKeyAltV = 0x2F00;   // BIOS key word of Alt-V

enum Route : int16_t { kRouteDirect, kRouteSprintNet, kRouteTymnet, kRoute2020, kRoutePtt };

struct Session {
  // Parameters taken from the settings by session_prepare.
  int16_t session_port;          // CommPort - 1
  int16_t session_baud;
  char session_user[13];
  char session_password[13];     // in memory only; wiped at session end
  char session_name[40];
  int16_t route;
  char forum_read_command[48];   // the SIG's read command at "FORUM>"
  // Flags.
  int16_t manual_mode;           // 0 automated, 1 by hand, 3 the modem window
  int16_t realtime_login;        // 1 real-time login; 2 ESC asked for manual mode
  int16_t port_open;             // the port was installed for this session
  int16_t realtime_seen;         // a real-time or conference session ran in this program run
};

extern Session session;
void session_reset();   // flags and parameters back to 0

void session_run();
void session_prepare();
int line_open();                // 0 ready
void modem_dial();
void modem_hangup_sequence();
int session_esc_handler(uint16_t key);   // 1 the key ends the current wait
// A key typed while the session waits (0: none): ESC and Alt-V go to the
// ESC handler, other characters to the host.  1 when it ended the wait.
int session_key(uint16_t key);
void network_logon();
void service_login();
void service_logoff();
void session_end();
void session_log_append();
void modem_window();
int modem_window_key(uint16_t key);      // 1 ends the window
// "Automated Session OFF.": the line is the user's from here on.
void session_manual_switch();

// The steps session_run shares with the modem window: the start state
// (interpreter, reader, counters; the serial table when no other is in
// place), the parameters from the settings, and both buffers discarded.
void session_state_reset();
void session_parameters();
void line_flush_both();

// The route an Access text selects.
int route_from_access(const char* access);
