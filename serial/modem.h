// serial/modem.h -- modem-level operations on the current port: command
// strings with pauses and control characters, hang-up, close, Ctrl-Break
// forwarding and the short status messages of these operations.
//
// In a modem string four characters have a meaning (the defaults):
//   ~   wait half a second instead of sending anything
//   !   send CR
//   |   send ESC
//   ^x  send x - 0x40 when x is 0x40 or above (^C is ETX); otherwise the
//       ^ itself is sent and x follows as an ordinary character
#pragma once

struct ModemChars {
  char pause, cr, ctrl, esc;
};

// Set by the session driver when it sets up the line.
void modem_set_chars(ModemChars chars);
void modem_set_hangup_string(const char* text);   // default "~~~+++~~~ATH0!"
void modem_set_session_state(int state);          // non-zero while a session runs

void modem_send_string(const char* text);
void line_hangup();
void line_close();      // line_hangup, then com_remove of the current port
void break_forward();   // the Ctrl-Break handler: ETX to the host during a session
void line_message(const char* text);   // to the session screen, each LF followed by CR
void line_newline();                   // LF CR

// Test support: the defaults back.
void modem_reset();
