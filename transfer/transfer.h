// transfer/transfer.h -- the transfer front end: the current protocol,
// the choice of engine and its options, batch loops, the progress lines on
// the session screen, and the two transfers without a protocol: the ASCII
// upload and the ASCII download (the capture switched on).  It reads no
// keys itself: whether the user wants a transfer stopped comes through
// TransferHooks.
//
// Protocol codes:
//   0 XMODEM checksum   1 XMODEM CRC   2 XMODEM-1K   3 Kermit (runs XMODEM-1K)
//   4 ZMODEM            5 YMODEM batch               other: as 2
#pragma once
#include <cstdint>

extern int16_t transfer_protocol;
extern char transfer_file[128];      // the name being sent, or the receive target
extern char transfer_request[128];   // what the caller asks for, copied to transfer_file

// What the front end lets the ZMODEM engine do beyond the protocol table:
// bytes sent ahead of the receiver's acknowledgement (0: stream without
// waiting), and whether a receive asks the sender to escape every control
// character (1).  The program's sessions keep kSessionZmodem; xfer has
// choices of its own.
struct ZmodemChoice {
  int16_t send_window;
  int16_t receive_escape;
};
constexpr ZmodemChoice kSessionZmodem = {1024, 1};
extern ZmodemChoice transfer_zmodem;

int transfer_run(int direction);     // 1 send, 0 receive -> 0 something moved, 1 nothing
// Sends several files in one batch (one session for ZMODEM and YMODEM batch).
int transfer_send_files(const char* const* names, int count);
int transfer_progress(int event, const char* text, long number);
// The online menu's protocol choice 1-6 (terminal/protocol_menu.h) as a
// code; 7 (Ascii) leaves the code, anything else beeps.
void protocol_from_choice(int choice);
int transfer_upload();
int transfer_download();
int text_upload(const char* name);   // 0 sent (or carrier lost), 1 the file did not open
void transfer_ascii_download();

// What the program around the front end lends it.  Null entries do nothing.
struct TransferHooks {
  void (*host_output)();   // passes what the host is sending through the session's reader
  void (*logoff)();        // the session's handling of a lost carrier
  // Switches the session capture on; 1 when it was already on.  Names the file.
  int (*capture_on)(char* name, int size);
  // Asked at every progress line: 1 when the user wants the transfer stopped
  // (Esc in a session, Ctrl-C in xfer).  The line "Aborting..." follows and
  // the engine ends with its "Cancelled by operator" outcome.
  int (*abort_requested)();
};
void transfer_install_hooks(const TransferHooks* hooks);
TransferHooks transfer_hooks();

// The online menu asks downloads of codes 3-5 to go to the download directory.
void transfer_use_download_dir(int on);
// The directory those downloads go to instead of FilePath; "" FilePath.
void transfer_download_dir_set(const char* dir);

void transfer_reset();   // tests: protocol 0, names empty, hooks removed, ZMODEM defaults
