// core/app.h -- the program-wide run-time flags of start-up and the main loop.
//
// Set by the command line, the menu's key filter and the session driver;
// read all over the program.  All are 0 at start unless said.
#pragma once
#include <cstdint>

struct App {
  int16_t session_requested;   // the menu asked for a session
  int16_t session_kind;        // 0 automated, 1 real-time, 2 conference
  int16_t stay_online;         // after the automated part, stay on line by hand
  int16_t conference_area;     // a conference session's area: 0 the main one, n SIG n-1's
  int16_t session_completed;   // the last session ran to its logoff
  int16_t captures_waiting;    // the last session captured material to import
  int16_t exit_after_session;  // "exit": log in at once, end after the session
  int16_t ftp_mode;            // "ftp": the plain modem window only
  int16_t command_file_pending;
  char command_file_name[101];
  int16_t quiet;               // "q": no warning beeps
  int16_t ws_delete_after_ftp; // "z"
  int16_t vt100_on;            // "v"
  int16_t log_off;             // "nolog": nothing written to the session capture
  int16_t irq_override;        // 0 = the port's default
  uint16_t base_override;      // 0 = the port's default
  int16_t line_wait;           // pause after each line of a text upload
  int16_t char_wait;           // pause after each character of a text upload
  int16_t colour_set;          // 1 = the alternate colour set
};

extern App app;
void app_reset();
