// transfer/zmodem_send.cpp -- the ZMODEM sender: one file per call inside
// a session (mode 0), and the end of the session (mode -1).
//
// Data goes in subpackets that start at 128 bytes and double after a run
// of clean ones; with a window the sender asks for an acknowledgement
// (ZCRCQ) every quarter window and stops when a whole window is unanswered.
#include <cstring>

#include "platform/dos.h"
#include "serial/com.h"
#include "transfer/crc.h"
#include "transfer/estimate.h"
#include "transfer/meter.h"
#include "transfer/zmodem_io.h"

namespace {

constexpr unsigned kFirstWait = 200;   // tenths: the receiver's first ZRINIT
constexpr int kInitTries = 10;
constexpr int kWaitTries = 10;
constexpr unsigned kPokeWait = 30;   // tenths without an answer before the sender asks

enum class Step { go_on, done, failed };

struct Sending {
  uint32_t length;
  uint32_t pos;            // next byte to send
  uint32_t acked;          // the receiver's last ZACK position
  unsigned spacing;        // bytes between ZCRCQ, 0 without a window
  unsigned window;
  uint32_t last_rpos;
  int repeats;
  bool have_rpos;
};

bool aborted(ZLink* k) {
  if (!k->z->aborted) return false;
  zio_fail(k, kXmOperator);
  return true;
}

void send_rqinit(ZLink* k) {
  xline_put_string("rz\r");
  zio_hex(k, ZRQINIT, 0);
}

// Step 3-5: the receiver's ZRINIT and what it says; the ZSINIT exchange.
bool handshake(ZLink* k, Sending& s) {
  ZmodemState* z = k->z;
  send_rqinit(k);
  int t = -1;
  for (int tries = 0; tries < kInitTries; tries++) {
    t = zio_header(k);
    if (t == ZRINIT) break;
    if (t == ZCAN || t == kZCancelled) return zio_fail(k, kXmRemote), false;
    if (t == kZNoCarrier) return zio_fail(k, kXmCarrier), false;
    if (t == kZTimeout) {
      send_rqinit(k);
    } else if (t == ZCHALLENGE) {
      zio_hex(k, ZACK, z->header_pos);
    } else if (t == ZCOMMAND) {
      zio_hex(k, ZRQINIT, 0);
    } else if (!(t == ZRQINIT && k->hdr[3] == ZCOMMAND)) {
      zio_hex(k, ZNAK, 0);
    }
  }
  if (t != ZRINIT) return zio_fail(k, kXmErrors), false;
  z->remote_buffer = unsigned(k->hdr[0]) | unsigned(k->hdr[1]) << 8;
  z->remote_flags = k->hdr[3];
  z->tx_crc32 = (z->remote_flags & CANFC32) && z->allow_crc32;
  z->escape_now = z->escape_ctl || (z->remote_flags & ESCCTL);
  k->w.escape_ctl = z->escape_now;
  s.window = (z->remote_flags & CANFDX) ? unsigned(z->window) : 0;
  if (s.window) s.window = (s.window < 256 ? 256 : s.window) / 64 * 64;
  s.spacing = s.window / 4;
  unsigned block = unsigned(z->block_option);
  if (s.spacing && (block > s.spacing || (block == 0 && s.spacing <= 1024))) block = s.spacing;
  unsigned baud = com_get_baud();
  z->sub_max = baud >= 1 && baud <= 300 ? 256 : 1024;
  if (z->remote_buffer && z->remote_buffer < z->sub_max) z->sub_max = z->remote_buffer;
  if (block && block < z->sub_max) z->sub_max = block;
  z->sub_len = z->sub_max / 2 < 32 ? 32 : z->sub_max / 2;
  if (z->escape_now && !(z->remote_flags & ESCCTL)) {
    for (int tries = 0;; tries++) {
      if (tries == kInitTries) return zio_fail(k, kXmErrors), false;
      uint8_t h[4] = {0, 0, 0, ESCCTL};
      zio_bin(k, ZSINIT, h);
      zframe_data(&k->w, reinterpret_cast<const uint8_t*>(z->attention),
                  strlen(z->attention) + 1, ZCRCW, z->tx_crc32);
      zframe_raw(&k->w, 0x11);
      zio_flush(k);
      xline_drain();
      do t = zio_header(k);   // the ZRINIT that answered "rz" may still come
      while (t == ZRINIT);
      if (t == ZACK) break;
      if (t == ZCAN || t == kZCancelled) return zio_fail(k, kXmRemote), false;
      if (t == kZNoCarrier) return zio_fail(k, kXmCarrier), false;
    }
  }
  z->rx_timeout = zio_timeout_from_baud();
  return true;
}

// A ZRPOS: back to that position.  Three repeats of the same position make
// the subpackets shorter and the clean run needed longer.  What the
// receiver sent before it is dropped with the data still queued: while the
// data it could not use kept coming it may have asked for the same position
// again and again, and each of those copies, answered, would send the frame
// once more, which the receiver, already past it, would answer with another
// ZRPOS: a storm that no data gets through.
bool reposition(ZLink* k, Sending& s, uint32_t pos) {
  ZmodemState* z = k->z;
  com_flush_tx();
  xline_flush_rx();
  if (!s.have_rpos || pos != s.last_rpos) {
    s.repeats = 0;
  } else if (++s.repeats >= 3) {
    z->clean_needed = z->clean_needed * 2 + 1;
    if (z->sub_len > 64) z->sub_len /= 2;
    s.repeats = 0;
  }
  s.have_rpos = true;
  s.last_rpos = pos;
  if (pos > s.length || fseek(z->file, long(pos), SEEK_SET) != 0)
    return zio_fail(k, kZmDisk), false;
  s.pos = s.acked = pos;
  meter_position(pos);
  return true;
}

// Reads the receiver's answer while the data stops (after ZCRCW, a full
// window or ZEOF).  go_on with `resend` false means a reposition or ZACK.
Step answer(ZLink* k, Sending& s, int t, bool* restart) {
  ZmodemState* z = k->z;
  switch (t) {
    case ZACK:
      if (z->header_pos > s.acked && z->header_pos <= s.pos) s.acked = z->header_pos;
      return Step::go_on;
    case ZRPOS:
      if (!reposition(k, s, z->header_pos)) return Step::failed;
      *restart = true;
      return Step::go_on;
    case ZSKIP:
      zio_report(k, 1, "File skipped by receiver request", 23);
      return Step::done;
    case ZRINIT:
      return Step::done;
    case ZCAN:
    case ZABORT:
    case ZFIN:
    case kZCancelled:
      zio_fail(k, kXmRemote);
      return Step::failed;
    case kZNoCarrier:
      zio_fail(k, kXmCarrier);
      return Step::failed;
    default:
      return Step::go_on;
  }
}

// Waits for an answer that lets the data go on.  `until_acked`: a ZACK
// that brings the window below its size is enough.  An answer lost on the
// line would stall both sides until the receiver's time-out, so a short
// silence is met with an empty ZCRCW subpacket, which the receiver has to
// acknowledge; that ends the frame (*frame_ended).  Once the frame has
// ended, the empty subpacket goes in a frame of its own at the last
// position acknowledged, never further: the receiver may have lost what
// followed, and a receiver that meets an empty frame beyond its position
// may stop reading altogether.  A receiver that has more answers with
// ZRPOS; one that has only that much acknowledges it, and the data goes
// again from there.
Step wait_answer(ZLink* k, Sending& s, bool until_acked, bool* restart, bool* frame_ended) {
  ZmodemState* z = k->z;
  unsigned timeout = z->rx_timeout;
  z->rx_timeout = kPokeWait;
  Step st = Step::go_on;
  int tries = 0;
  bool asked_at_acked = false;
  for (;;) {
    int t = zio_header(k);
    if (t == kZTimeout) {
      if (++tries == kWaitTries) {
        zio_fail(k, kXmErrors);
        st = Step::failed;
        break;
      }
      if (*frame_ended) {
        uint8_t h[4];
        zframe_pos(h, s.acked);
        zframe_bin_header(&k->w, ZDATA, h, z->tx_crc32);
        asked_at_acked = true;
      }
      zframe_data(&k->w, nullptr, 0, ZCRCW, z->tx_crc32);
      zframe_raw(&k->w, 0x11);
      zio_flush(k);
      *frame_ended = true;
      continue;
    }
    if (asked_at_acked && t == ZACK && z->header_pos == s.acked && s.acked < s.pos) {
      if (!reposition(k, s, s.acked)) st = Step::failed;
      *restart = true;
      break;
    }
    st = answer(k, s, t, restart);
    if (st != Step::go_on || *restart) break;
    if (t == ZACK && (!until_acked || s.pos - s.acked < s.window)) break;
  }
  z->rx_timeout = timeout;
  return st;
}

// Step 9-11: the data from s.pos to the end of the file.
Step send_data(ZLink* k, Sending& s) {
  ZmodemState* z = k->z;
  uint8_t* buf = z->buffer;
  bool first = true;     // the first subpacket after a ZRPOS asks for a ZACK
  unsigned clean = 0;    // subpackets sent cleanly at the current length
  for (;;) {
    uint8_t h[4];
    zframe_pos(h, s.pos);
    zio_bin(k, ZDATA, h);
    unsigned stray = 0, since_q = 0;
    uint32_t frame_start = s.pos;
    bool restart = false;
    while (!restart) {
      size_t n = fread(buf, 1, z->sub_len, z->file);
      if (ferror(z->file)) return zio_fail(k, kZmDisk), Step::failed;
      int end = ZCRCG;
      if (n < z->sub_len) {
        end = ZCRCE;
      } else if (stray > 3 || first ||
                 (z->remote_buffer && s.pos + n - frame_start >= z->remote_buffer)) {
        end = ZCRCW;
      } else if (s.spacing && (since_q += unsigned(n)) >= s.spacing) {
        end = ZCRCQ;
        since_q = 0;
      }
      first = false;
      zframe_data(&k->w, buf, n, end, z->tx_crc32);
      if (end == ZCRCW) zframe_raw(&k->w, 0x11);
      zio_flush(k);
      s.pos += uint32_t(n);
      meter_position(s.pos);
      if (!zio_report(k, 3, z->tx_crc32 ? " CRC-32" : "", long(s.pos))) return Step::failed;
      if (++clean > z->clean_needed && z->sub_len < z->sub_max) {
        z->sub_len *= 2;
        clean = 0;
      }
      if (end == ZCRCE) break;
      if (end == ZCRCW) {
        xline_drain();
        bool ended = true;
        Step st = wait_answer(k, s, false, &restart, &ended);
        if (st != Step::go_on) return st;
        break;   // a new frame
      }
      // Between subpackets: a header from the receiver, or stray bytes.
      while (xline_ready()) {
        int c = xline_take();
        if (c != '*' && c != kZDle) {
          stray++;
          continue;
        }
        xline_unget();
        int t = zio_header(k);
        Step st = answer(k, s, t, &restart);
        if (st != Step::go_on) return st;
        if (restart) break;
      }
      if (!restart && end == ZCRCQ && s.window && s.pos - s.acked >= s.window) {
        bool ended = false;
        Step st = wait_answer(k, s, true, &restart, &ended);
        if (st != Step::go_on) return st;
        if (ended) break;   // a new frame
      }
    }
    if (restart) {
      first = true;
      clean = 0;
      continue;
    }
    if (s.pos < s.length && !feof(z->file)) continue;   // after ZCRCW
    // End of file: ZEOF until ZRINIT (done) or ZRPOS (back).  A receiver
    // that is short of this position ignores the ZEOF and waits for data
    // until its own time-out, then asks with ZRPOS; a ZEOF repeated after the
    // same time would keep it from ever timing out, so it waits twice as long.
    zframe_pos(h, s.pos);
    zio_bin(k, ZEOF, h);
    unsigned timeout = z->rx_timeout;
    z->rx_timeout = timeout * 2;
    for (int tries = 0; !restart; ) {
      int t = zio_header(k);
      if ((t < 0 && t != kZNoCarrier && t != kZCancelled) || t == ZNAK) {
        if (++tries == kWaitTries) return zio_fail(k, kXmErrors), Step::failed;
        zio_bin(k, ZEOF, h);
        continue;
      }
      Step st = answer(k, s, t, &restart);
      if (st != Step::go_on) return st;
    }
    z->rx_timeout = timeout;
    first = true;
    clean = 0;
  }
}

// Step 8: the file header, until the receiver asks for data or skips.
Step send_file_header(ZLink* k, Sending& s, const uint8_t* info, size_t info_len) {
  ZmodemState* z = k->z;
  for (int tries = 0; tries < kWaitTries; tries++) {
    uint8_t h[4] = {0, 0, uint8_t(z->management | (z->skip_if_absent ? 0x80 : 0)),
                    uint8_t(z->conversion)};
    zio_bin(k, ZFILE, h);
    zframe_data(&k->w, info, info_len, ZCRCW, z->tx_crc32);
    zframe_raw(&k->w, 0x11);
    zio_flush(k);
    xline_drain();
    for (;;) {
      int t = zio_header(k);
      if (t == ZRINIT) {
        timer_set(z->timer, 50);
        while (!xline_ready() && !timer_expired(z->timer)) xline_idle();
        if (xline_ready()) continue;
        break;   // send ZFILE again
      }
      if (t == ZRPOS) {
        s.last_rpos = z->header_pos;
        s.have_rpos = true;
        s.repeats = 0;
        if (z->header_pos > s.length || fseek(z->file, long(z->header_pos), SEEK_SET) != 0)
          return zio_fail(k, kZmDisk), Step::failed;
        s.pos = s.acked = z->header_pos;
        meter_resume(s.pos);
        return Step::go_on;
      }
      if (t == ZCRC) {
        uint32_t crc = 0xFFFFFFFFu;
        rewind(z->file);
        size_t n;
        while ((n = fread(z->buffer, 1, 1024, z->file)) > 0) {
          crc = crc32_block(crc, z->buffer, n);
          xline_put('*');
        }
        zio_hex(k, ZCRC, ~crc);
        continue;
      }
      if (t == ZSKIP) {
        zio_report(k, 1, "File skipped by receiver request", 23);
        return Step::done;
      }
      if (t == ZCAN || t == ZABORT || t == ZFIN || t == kZCancelled)
        return zio_fail(k, kXmRemote), Step::failed;
      if (t == kZNoCarrier) return zio_fail(k, kXmCarrier), Step::failed;
      if (t == ZACK) continue;   // a late answer to ZSINIT
      break;   // a time-out, ZNAK or a garbled header: send ZFILE again
    }
  }
  zio_fail(k, kXmErrors);
  return Step::failed;
}

int send_one(ZLink* k, const char* name) {
  ZmodemState* z = k->z;
  z->new_session = true;
  z->rx_timeout = kFirstWait;
  z->clean_needed = 4;
  z->sub_len = 128;
  Sending s{};
  if (!handshake(k, s)) return 0;
  unsigned baud = com_get_baud();
  BatchTotals totals = batch_totals_get(com_get_port());
  char line[128];
  if (totals.files_left > 1) {
    estimate_batch_line(line, sizeof line, totals.files_left, totals.bytes_left, baud);
    if (!zio_report(k, 11, line, totals.files_left)) return aborted(k), 0;
  }
  long length = dos_file_size(name);
  time_t mtime = 0;
  if (length < 0 || dos_file_time(name, &mtime) != 0 || !(z->file = dos_fopen(name, "rb")))
    return zio_fail(k, kZmNoFile), 0;
  s.length = uint32_t(length);
  meter_start(name, s.length, 0);
  uint8_t info[128];
  size_t info_len = fileinfo_build(info, name, s.length, fileinfo_stamp(mtime),
                                   totals.files_left, totals.bytes_left);
  char est[96];
  estimate_text(est, sizeof est, s.length, baud);
  snprintf(line, sizeof line, "%s  %s", name, est);
  if (!zio_report(k, 2, line, 0)) return aborted(k), 0;
  Step st = send_file_header(k, s, info, info_len);
  if (st == Step::go_on) st = send_data(k, s);
  if (st == Step::failed && aborted(k)) return 0;
  return st == Step::done ? -1 : 0;
}

void end_session(ZLink* k) {
  ZmodemState* z = k->z;
  zio_report(k, 1, "Ending ZMODEM session...", 23);
  z->rx_timeout = zio_timeout_from_baud();
  zio_hex(k, ZFIN, 0);
  for (int tries = 0; tries < kWaitTries; tries++) {
    int t = zio_header(k);
    if (t == ZFIN) {
      xline_put_string("OO");
      break;
    }
    if (t == ZCAN || t == kZTimeout || t == kZNoCarrier || t == kZCancelled) break;
    if (t == ZRINIT || t == ZNAK) zio_hex(k, ZFIN, 0);
  }
  zio_report(k, 1, "Done", 23);
}

}  // namespace

int zmodem_send(const char* name, int mode, TransferProgress progress) {
  ZLink k{};
  if (!zio_begin(&k, progress)) return 0;
  int result = -1;
  if (mode == -1)
    end_session(&k);
  else
    result = send_one(&k, name);
  zio_end(&k);
  return result;
}
