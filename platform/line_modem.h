// platform/line_modem.h -- the built-in modem emulator (private to the two
// line_modem*.cpp files; the rest of the program opens it as COMn's line).
//
// Command mode takes AT command lines from the DTE; ATD opens a TCP
// connection ("ATDT127.0.0.1:2323", "ATDT host:port", or a number looked up
// in the phone book named by ORVIK_PHONEBOOK, lines "number host:port").
// Online, bytes pass both ways; the escape (guard time, three S2
// characters, guard time) returns to command mode with the call held; ATO
// goes back online, ATH hangs up.  Carrier (DCD, with &C1) is the
// connection.  DTR dropped hangs up with &D2 (command mode with &D1, reset
// with &D3).  A far end that opens with a telnet command (IAC) is spoken to
// in telnet through libtelnet from then on.
#pragma once
#include <cstdint>
#include <string>

struct telnet_t;

constexpr unsigned kModemOut = 8192;    // results and decoded data for the DTE
constexpr int kModemSRegs = 32;

enum class ModemMode { command, dialing, online, escaped };

struct Modem {
  ModemMode mode;
  int sock;
  telnet_t* telnet;
  bool first_data;          // nothing received yet on this connection
  std::string sock_out;     // bytes for the far end that it has not taken
  uint8_t out[kModemOut];   // for the DTE
  unsigned out_pos, out_len;
  char line[256];           // the command line being typed
  unsigned line_len;
  char last_line[256];      // for A/
  bool echo, verbose, quiet;
  int amp_c, amp_d;
  uint8_t s[kModemSRegs];
  bool dtr;
  unsigned rate;            // DTE rate, for CONNECT
  uint64_t dial_deadline;
  uint64_t last_dte_ms;     // when the DTE last sent a byte online
  int plus_count;
  uint64_t plus_ms;
};

// line_modem_at.cpp
void modem_factory(Modem* m);
void modem_command_input(Modem* m, uint8_t b);

// Result codes.
enum ModemResult { kOk = 0, kConnect = 1, kRing = 2, kNoCarrier = 3, kError = 4,
                   kNoDialtone = 6, kBusy = 7, kNoAnswer = 8 };
void modem_result(Modem* m, ModemResult r);
void modem_to_dte(Modem* m, const char* text, size_t n);

// line_modem.cpp
void modem_dial(Modem* m, const char* where);   // answers later, or at once on failure
void modem_hang_up(Modem* m);                   // drops the call, no result
void modem_resume(Modem* m);                    // ATO
