// transfer/zmodem_receive.cpp -- the ZMODEM receiver: one file per call.
//
// The received name is reduced to a safe base name and stored in the
// caller's directory under it, or under a free name (transfer/received.h);
// a present file of that name is skipped, appended to or replaced as the
// management options say, and resumed only when it is a partial download
// this program left.
#include <cstring>

#include "platform/clock.h"
#include "platform/dos.h"
#include "serial/com.h"
#include "transfer/crc.h"
#include "transfer/estimate.h"
#include "transfer/meter.h"
#include "transfer/zmodem_io.h"

namespace {

constexpr int kInitRounds = 15;
constexpr int kRposRetries = 20;
constexpr int kComplTries = 20;
constexpr unsigned kSubpacketMax = 1024;
// Garbled headers taken for noise in the data still on its way after a
// ZRPOS before the receiver asks again.
constexpr int kNoiseLimit = 32;

enum class Got { file, skipped, end, failed };

void send_rinit(ZLink* k, int type) {
  ZmodemState* z = k->z;
  uint8_t flags = CANFDX | CANOVIO | CANBRK;
  if (z->allow_crc32) flags |= CANFC32;
  if (z->escape_ctl) flags |= ESCCTL;
  zio_hex_flags(k, type, type == ZRINIT ? flags : 0, 0);
}

bool operator_abort(ZLink* k) {
  if (!k->z->aborted) return false;
  zio_cancel();
  outcome_report(k->z->progress, kXmOperator);
  // Let the remote's output run out, then cancel once more.
  for (;;) {
    int c = xline_get(k->z->timer, 10);
    if (c < 0) break;
  }
  zio_cancel();
  return true;
}

Got fail(ZLink* k, XferOutcome outcome) {
  if (!operator_abort(k)) zio_fail(k, outcome);
  return Got::failed;
}

// The remote ended the session: answer its ZFIN and wait for "OO".
void end_session(ZLink* k) {
  zio_report(k, 1, "Ending ZMODEM session...", 23);
  for (int i = 0; i < 3; i++) {
    xline_flush_rx();
    zio_hex(k, ZFIN, 0);
    int c = xline_get(k->z->timer, 100);
    if (c == 'O') {
      xline_get(k->z->timer, 1);
      break;
    }
    if (c == kLineNoCarrier) break;
  }
  zio_report(k, 1, "Done", 23);
}

// The present file's date as a header would carry it; 0 when unknown.
uint32_t present_stamp(const char* path) {
  time_t t = 0;
  return dos_file_time(path, &t) == 0 ? fileinfo_stamp(t) : 0;
}

// The CRC-32 of a present file compared with the sender's.
bool crc_matches(ZLink* k, const char* path) {
  ZmodemState* z = k->z;
  zio_hex(k, ZCRC, 0);
  int t;
  do t = zio_header(k);
  while (t >= 0 && t != ZCRC && t != ZCAN);
  if (t != ZCRC) return false;
  FILE* f = dos_fopen(path, "rb");
  if (!f) return false;
  uint32_t crc = 0xFFFFFFFFu;
  size_t n;
  while ((n = fread(z->buffer, 1, 1024, f)) > 0) crc = crc32_block(crc, z->buffer, n);
  fclose(f);
  return ~crc == z->header_pos;
}

// Steps 3-4: where the file goes and whether it is taken at all.  Returns
// false for a skipped file.
bool decide(ZLink* k, const uint8_t f[4], long* offset) {
  ZmodemState* z = k->z;
  const FileInfo& in = z->incoming;
  const char* path = z->target.path;
  long present = z->target.present ? dos_file_size(path) : -1;
  int sender_conv = f[3], sender_manage = f[2];
  int conv = sender_conv == 1 ? 1 : z->conversion;
  int manage = z->management ? z->management : (sender_manage & 0x1F);
  bool skip_absent = (sender_manage & 0x80) || z->skip_if_absent;
  *offset = 0;
  if (present < 0) return !skip_absent;
  // Resume an interrupted file: only a partial download of this program's
  // that is shorter than the incoming file can be the start of it.
  if (conv == 3 && z->target.partial && uint32_t(present) < in.length) *offset = present;
  uint32_t here = present_stamp(path);
  uint32_t there = in.mtime & ~1u;   // dates compare at two-second resolution
  bool same = there == here && uint32_t(present) == in.length;
  switch (manage) {
    case 1: return there > here || in.length > uint32_t(present);
    case 2: return !same || !crc_matches(k, path);
    case 3: *offset = present; return true;
    case 4: *offset = 0; return true;
    case 5: return !same;
    case 6: return false;
    case 7: return there > here;
    default: return true;
  }
}

Got open_file(ZLink* k, long offset) {
  ZmodemState* z = k->z;
  z->resume_offset = int32_t(offset);
  if (z->target.present && offset == 0) zio_report(k, 1, " -> replacing the file there", 23);
  z->file = received_open(&z->target, offset);
  if (!z->file) {
    outcome_report(z->progress, kZmDisk);
    return Got::skipped;
  }
  meter_start(z->target.path, z->incoming.length, uint32_t(offset));
  char line[96] = "  ";
  if (z->incoming.length) estimate_text(line + 2, sizeof line - 2, z->incoming.length, com_get_baud());
  zio_report(k, 1, line, 23);
  return Got::file;
}

// Step 5: the data of the open file.
Got take_data(ZLink* k) {
  ZmodemState* z = k->z;
  uint32_t pos = uint32_t(z->resume_offset);
  int retries = kRposRetries;
  int noise = 0;
  bool ask = true;
  for (;;) {
    if (k->z->aborted) return fail(k, kXmOperator);
    if (ask) {
      if (--retries < 0) return fail(k, kXmErrors);
      zio_hex(k, ZRPOS, pos);
    }
    ask = true;
    int t = zio_header(k);
    if (t == kZNoCarrier) return fail(k, kXmCarrier);
    if (t == ZCAN || t == kZCancelled || t == ZABORT) return fail(k, kXmRemote);
    if ((t == kZBadHeaderCrc || t == kZBadEscape) && ++noise < kNoiseLimit) {
      ask = false;
      continue;
    }
    noise = 0;
    if (t == ZDATA && z->header_pos == pos) {
      for (;;) {
        size_t n = 0;
        int end = zframe_read_data(&k->r, z->buffer, kSubpacketMax, &n);
        if (end == kZNoCarrier) return fail(k, kXmCarrier);
        if (end == kZCancelled) return fail(k, kXmRemote);
        if (end < 0) {
          zio_report(k, 7, zframe_error_text(end), end == kZTooLong ? 20 : 16);
          zio_attention(k);
          break;
        }
        if (n > 0) {
          size_t w = fwrite(z->buffer, 1, n, z->file);
          if (ferror(z->file)) return fail(k, kZmWrite);
          if (w < n) return fail(k, kZmDiskFull);
        }
        pos += uint32_t(n);
        meter_position(pos);
        retries = kRposRetries;
        if (!zio_report(k, 3, "", long(pos))) return fail(k, kXmOperator);
        if (end == ZCRCW || end == ZCRCQ) zio_hex(k, ZACK, pos);
        if (end == ZCRCW || end == ZCRCE) {
          ask = false;
          break;
        }
      }
    } else if (t == ZEOF) {
      if (z->header_pos != pos) {
        ask = false;
        continue;
      }
      bool written = fclose(z->file) == 0;   // what the buffer held goes now
      z->file = nullptr;
      if (!written) return fail(k, kZmWrite);
      if (z->incoming.mtime) dos_set_file_time(z->target.path, fileinfo_unstamp(z->incoming.mtime));
      received_complete(&z->target);
      return Got::file;
    } else if (t == ZSKIP) {
      fclose(z->file);
      z->file = nullptr;
      return Got::skipped;
    } else if (t == ZFILE) {
      size_t n;
      zframe_read_data(&k->r, z->buffer, kSubpacketMax, &n);
    } else if (t < 0 && t != kZTimeout) {
      zio_attention(k);
    }
  }
}

// One file header: parse, decide, open and receive.
Got take_file(ZLink* k, const char* prefix, const uint8_t f[4], size_t info_len) {
  ZmodemState* z = k->z;
  bool first = z->new_session;
  z->new_session = false;
  fileinfo_parse(z->buffer, info_len, &z->incoming);
  const FileInfo& in = z->incoming;
  int port = com_get_port();
  batch_totals_set(port, in.files_left, in.bytes_left);
  if (first && in.files_left > 1) {
    char line[128];
    estimate_batch_line(line, sizeof line, in.files_left, in.bytes_left, com_get_baud());
    zio_report(k, 11, line, in.files_left);
  }
  if (received_choose(&z->target, prefix, in.name, kReceiveReuse, z->progress) != 0) {
    outcome_report(z->progress, kZmDisk);
    return Got::skipped;
  }
  if (!zio_report(k, 9, z->target.path, 0)) return fail(k, kXmOperator);
  long offset = 0;
  if (!decide(k, f, &offset)) {
    zio_report(k, 1, " -> skipping", 23);
    return Got::skipped;
  }
  Got g = open_file(k, offset);
  if (g != Got::file) return g;
  return take_data(k);
}

// A ZCOMMAND from the remote.  Without a handler of the caller's, an "rz"
// command receives the remote's files into the current directory.
void run_command(ZLink* k, const char* command) {
  ZmodemState* z = k->z;
  if (z->command_handler) return z->command_handler(command);
  if (strncmp(command, "rz", 2) != 0) return;
  uint8_t* buffer = z->buffer;   // the nested receives take their own
  TimerHandle timer = z->timer;
  TransferProgress progress = z->progress;
  z->buffer = nullptr;
  z->timer = nullptr;
  while (zmodem_receive("", progress)) {
  }
  z->buffer = buffer;
  z->timer = timer;
  z->progress = progress;
}

int receive_one(ZLink* k, const char* prefix) {
  ZmodemState* z = k->z;
  int next = ZRINIT;
  for (int round = 0; round < kInitRounds; round++) {
    if (z->aborted) return fail(k, kXmOperator), 0;
    send_rinit(k, next);
    next = ZRINIT;
    int t = zio_header(k);
    uint8_t f[4];
    memcpy(f, k->hdr, 4);
    size_t n = 0;
    switch (t) {
      case ZFILE: {
        int end = zframe_read_data(&k->r, z->buffer, kSubpacketMax, &n);
        if (end < 0) {
          zio_hex(k, ZNAK, 0);
          break;
        }
        z->buffer[n < kSubpacketMax ? n : kSubpacketMax] = 0;
        Got g = take_file(k, prefix, f, n);
        if (g == Got::file) return 1;
        if (g == Got::failed) return 0;
        next = ZSKIP;
        round = -1;
        break;
      }
      case ZSINIT: {
        if (f[3] & ESCCTL) {
          z->escape_now = true;
          k->w.escape_ctl = true;
        }
        int end = zframe_read_data(&k->r, z->buffer, 32, &n);
        if (end < 0) {
          zio_hex(k, ZNAK, 0);
          break;
        }
        memcpy(z->attention, z->buffer, n);
        z->attention[n < 32 ? n : 32] = 0;
        zio_hex(k, ZACK, 1);
        break;
      }
      case ZFREECNT:
        zio_hex(k, ZACK, 0xFFFFFFFFu);
        break;
      case ZCOMMAND: {
        int end = zframe_read_data(&k->r, z->buffer, kSubpacketMax, &n);
        if (end < 0) {
          zio_hex(k, ZNAK, 0);
          break;
        }
        char command[kSubpacketMax + 1];
        memcpy(command, z->buffer, n);
        command[n] = 0;
        bool after = f[3] == 1;   // acknowledge first, then run
        if (!after) run_command(k, command);
        for (int i = 0; i < kComplTries; i++) {
          zio_hex(k, ZCOMPL, 0);
          if (zio_header(k) == ZFIN) break;
        }
        end_session(k);
        if (after) run_command(k, command);
        return 0;
      }
      case ZFIN:
        end_session(k);
        return 0;
      case ZCAN:
      case kZCancelled:
        return fail(k, kXmRemote), 0;
      case kZNoCarrier:
        return fail(k, kXmCarrier), 0;
      default:
        break;
    }
  }
  fail(k, kXmErrors);
  return 0;
}

}  // namespace

int zmodem_receive(const char* prefix, TransferProgress progress) {
  ZLink k{};
  if (!zio_begin(&k, progress)) return 0;
  ZmodemState* z = k.z;
  z->rx_timeout = zio_timeout_from_baud();
  char dir[kDosPath];
  size_t n = strlen(prefix ? prefix : "");
  snprintf(dir, sizeof dir, "%s", prefix ? prefix : "");
  if (n > 0 && dir[n - 1] != '/' && dir[n - 1] != '\\' && dir[n - 1] != ':' &&
      dos_is_directory(dir) && n + 1 < sizeof dir) {
    dir[n] = '/';
    dir[n + 1] = 0;
  }
  int result = receive_one(&k, dir);
  zio_end(&k);
  return result;
}
