// transfer/zmodem.cpp -- the per-port ZMODEM record and the line side
// shared by the sender and the receiver.
#include <cstring>

#include "platform/clock.h"
#include "serial/com.h"
#include "transfer/zmodem_io.h"

namespace {

constexpr int kPorts = 8;
constexpr int kBufferSize = 1025;

ZmodemState zm[kPorts];

int line_more(void* ctx, unsigned tenths) {
  ZmodemState* z = static_cast<ZmodemState*>(ctx);
  return xline_wait(z->timer, tenths);
}

}  // namespace

ZmodemState* zmodem_options_get() {
  int p = com_get_port();
  ZmodemState& z = zm[p >= 0 && p < kPorts ? p : 0];
  z = ZmodemState{};
  z.allow_crc32 = 1;
  z.new_session = true;
  return &z;
}

unsigned zio_timeout_from_baud() {
  unsigned baud = com_get_baud();
  if (baud == 0) return 100;
  unsigned t = 307200u / baud;
  return t > 100 ? t : 100;
}

bool zio_begin(ZLink* k, TransferProgress progress) {
  int p = com_get_port();
  k->z = &zm[p >= 0 && p < kPorts ? p : 0];
  ZmodemState* z = k->z;
  z->progress = progress;
  z->aborted = false;
  xline_enter(&k->saved, ~0x08u, 0x06);
  zframe_writer_init(&k->w, z->escape_ctl != 0);
  k->r = ZReader{&xline_window, line_more, z, z->escape_ctl != 0, 100, com_get_baud() + 1400, false};
  z->timer = timer_alloc();
  z->buffer = z->timer ? new uint8_t[kBufferSize] : nullptr;
  if (!z->timer) {
    zio_fail(k, kZmNoTimer);
    xline_leave(&k->saved);
    return false;
  }
  return true;
}

void zio_end(ZLink* k) {
  ZmodemState* z = k->z;
  if (z->file) fclose(z->file);
  z->file = nullptr;
  delete[] z->buffer;
  z->buffer = nullptr;
  if (z->timer) timer_free(z->timer);
  z->timer = nullptr;
  xline_drain();
  xline_leave(&k->saved);
}

void zio_flush(ZLink* k) {
  xline_write(k->w.buf, unsigned(k->w.n));
  k->w.n = 0;
}

void zio_hex(ZLink* k, int type, uint32_t pos) {
  uint8_t h[4];
  zframe_pos(h, pos);
  zframe_hex_header(&k->w, type, h);
  zio_flush(k);
  if (type != ZDATA) xline_drain();
}

void zio_hex_flags(ZLink* k, int type, uint8_t f0, uint8_t f1) {
  uint8_t h[4] = {0, 0, f1, f0};
  zframe_hex_header(&k->w, type, h);
  zio_flush(k);
  xline_drain();
}

void zio_bin(ZLink* k, int type, const uint8_t hdr[4]) {
  zframe_bin_header(&k->w, type, hdr, k->z->tx_crc32);
  zio_flush(k);
  if (type != ZDATA) xline_drain();
}

int zio_header(ZLink* k) {
  k->r.timeout = k->z->rx_timeout;
  int t = zframe_read_header(&k->r, k->hdr);
  if (t >= 0) {
    k->z->header_pos = zframe_get_pos(k->hdr);
  } else if (t != kZTimeout && t != kZNoCarrier && t != kZCancelled) {
    zio_report(k, 7, zframe_error_text(t), 16);
  }
  return t;
}

int zio_report(ZLink* k, int event, const char* text, long number) {
  if (k->z->aborted) return 0;
  if (k->z->progress(event, text, number) == 0) k->z->aborted = true;
  return k->z->aborted ? 0 : 1;
}

void zio_cancel() { xline_cancel(10); }

void zio_fail(ZLink* k, XferOutcome outcome) {
  if (outcome != kXmCarrier) zio_cancel();
  outcome = xline_outcome(outcome);
  outcome_report(k->z->progress, outcome);
}

void zio_attention(ZLink* k) {
  for (const char* p = k->z->attention; *p; p++) {
    uint8_t c = uint8_t(*p);
    if (c == 0xDD) {
      xline_drain();
      com_send_break();
    } else if (c == 0xDE) {
      xline_drain();
      clock_sleep_seconds(1);
    } else {
      xline_put(c);
    }
  }
}
