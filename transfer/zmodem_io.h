// transfer/zmodem_io.h -- private to the ZMODEM engine: the line side that
// the sender and the receiver share.
#pragma once
#include "transfer/line_io.h"
#include "transfer/zframe.h"
#include "transfer/zmodem.h"

struct ZLink {
  ZmodemState* z;
  ZWriter w;
  ZReader r;
  uint8_t hdr[4];   // the last header read
  LineSaved saved;
};

// Takes the line over, allocates the buffer and the timer; false (after
// reporting "No free timer handles") when there is none.
bool zio_begin(ZLink* k, TransferProgress progress);
void zio_end(ZLink* k);
unsigned zio_timeout_from_baud();
void zio_flush(ZLink* k);                 // puts the writer's buffer on the line
void zio_hex(ZLink* k, int type, uint32_t pos);
void zio_hex_flags(ZLink* k, int type, uint8_t f0, uint8_t f1);
void zio_bin(ZLink* k, int type, const uint8_t hdr[4]);
int zio_header(ZLink* k);                 // a type, or a ZReadError (reported as event 7)
int zio_report(ZLink* k, int event, const char* text, long number);  // 0: aborted
void zio_fail(ZLink* k, XferOutcome outcome);   // cancel (not for carrier) + event 0
void zio_cancel();
void zio_attention(ZLink* k);             // sends the attention string
