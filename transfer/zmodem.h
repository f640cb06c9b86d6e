// transfer/zmodem.h -- the ZMODEM engine: a sender that moves one file per
// call inside a session, and a receiver that takes one file per call.
//
// The record holds the options the front end writes before each transfer
// and the engine's working state.  Both calls act on the current serial
// port and report through the progress callback of the XMODEM engine.
#pragma once
#include <cstdint>
#include <cstdio>

#include "serial/timer.h"
#include "transfer/fileinfo.h"
#include "transfer/received.h"
#include "transfer/xmodem.h"

using ZCommandHandler = void (*)(const char* command);

struct ZmodemState {
  // Options.
  ZCommandHandler command_handler;   // runs a ZCOMMAND; null: the built-in one ("rz" receives)
  int16_t conversion;       // ZF0 of ZFILE: 1 binary, 2 text, 3 resume
  int32_t resume_offset;    // where writing of the current received file starts
  int16_t management;       // ZF1: 1 newer/longer 2 CRC 3 append 4 replace 5 differs 6 never 7 newer
  int16_t skip_if_absent;   // ZF1 bit 0x80
  int16_t allow_crc32;
  int16_t block_option;     // wanted subpacket length, 0 automatic
  int16_t window;           // sender: bytes ahead of the receiver's ZACK, 0 none
  int16_t escape_ctl;       // escape every control character

  // Working state.
  TransferProgress progress;
  unsigned rx_timeout;      // tenths
  unsigned sub_len;         // current data subpacket length
  unsigned sub_max;         // largest data subpacket length
  unsigned clean_needed;    // clean subpackets before the length may grow
  uint8_t remote_flags;
  unsigned remote_buffer;   // receiver's buffer length, 0 unlimited
  bool tx_crc32;
  bool escape_now;          // escaping of control characters in force
  char attention[33];
  uint32_t header_pos;
  FILE* file;
  uint8_t* buffer;          // 1025 bytes while a call runs
  ReceivedFile target;      // where the current received file goes
  FileInfo incoming;
  bool aborted;
  bool new_session;
  TimerHandle timer;
};

int zmodem_send(const char* name, int mode, TransferProgress progress);  // -1 ok, 0 failed
int zmodem_receive(const char* prefix, TransferProgress progress);       // !0 a file came
ZmodemState* zmodem_options_get();   // the current port's record, defaults restored
