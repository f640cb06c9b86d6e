// transfer/xmodem.h -- the XMODEM family engine: XMODEM with checksum or
// CRC-16, XMODEM-1K and YMODEM batch, one sender and one receiver for all,
// the variant chosen by the port's options record.
//
// Both calls act on the current serial port, report through a progress
// callback (which also lets the user abort), and restore the line when they
// end.  Blocks on the wire: SOH (128 bytes) or STX (1024), number, its
// complement, the data padded with 0x1A, then the 8-bit sum or the CRC-16
// high byte first.
#pragma once
#include <cstdint>

#include "transfer/outcome.h"

struct TransferOptions {   // one per port; six 16-bit fields in this order
  int16_t name_exchange;     // never on
  int16_t long_blocks;       // 1: 1024-byte blocks
  int16_t streaming;         // never on
  int16_t numbered_replies;  // never on
  int16_t window;            // blocks in flight once the receiver numbers its replies
  int16_t batch_kind;        // 1: YMODEM batch with block 0
};
static_assert(sizeof(TransferOptions) == 12);

struct BatchTotals {
  uint16_t files_left;
  uint32_t bytes_left;
};

int xmodem_send(const char* name, TransferProgress progress);     // 1 sent, 0 not
int xmodem_receive(const char* target, TransferProgress progress); // 1 a file came
TransferOptions* transfer_options_get();
BatchTotals batch_totals_get(int port);
void batch_totals_set(int port, uint16_t files_left, uint32_t bytes_left);
void xmodem_reset();   // tests: options and totals of every port back to unset

// How a file is cut into blocks.  With 1024-byte blocks a tail of more than
// 896 bytes goes as one more padded 1024-byte block, a shorter one as
// 128-byte blocks; blocks 1..big are 1024 bytes, later ones 128.
struct BlockPlan {
  uint32_t count;   // data blocks
  uint32_t big;     // blocks of 1024 bytes
};
BlockPlan xmodem_plan(uint32_t length, bool long_blocks);
uint32_t xmodem_block_offset(const BlockPlan& plan, uint32_t number);   // number >= 1
unsigned xmodem_block_size(const BlockPlan& plan, uint32_t number);
