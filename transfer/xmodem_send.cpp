// transfer/xmodem_send.cpp -- the XMODEM family sender.
//
// The sender follows the receiver: it starts when the receiver asks with C
// (CRC-16) or NAK (checksum), sends one block per acknowledgement, and
// switches to a window of several blocks once the receiver follows its
// ACKs and NAKs with the block number and its complement.
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "serial/com.h"
#include "transfer/crc.h"
#include "transfer/fileinfo.h"
#include "transfer/line_io.h"
#include "transfer/meter.h"
#include "transfer/xmodem.h"

namespace {

constexpr unsigned kStartWait = 600;   // tenths: waiting for the receiver's start
constexpr unsigned kReplyWait = 200;   // tenths: after each block
constexpr int kNakLimit = 11;

enum class Reply { idle, after_ack, after_nak, ack_number, nak_number };

struct Sender {
  TransferProgress progress;
  TimerHandle timer;
  TimerHandle pause;
  FILE* file;
  uint32_t length;
  BlockPlan plan;
  uint8_t header[128];   // block 0
  bool batch;            // YMODEM batch: block 0 carries the header
  bool batch_end;        // empty name: only the zero block 0 goes out
  bool started;
  bool crc;
  long next;
  long last_ack;
  long end_mark;
  long last_read;
  int window;
  int window_option;
  int naks;
  Reply reply;
  int reply_number;
  bool can_seen;
  bool done;
  bool failed;
  XferOutcome outcome;
};

void fail(Sender& s, XferOutcome outcome) {
  if (s.failed || s.done) return;
  s.failed = true;
  s.outcome = xline_outcome(outcome);
}

void report(Sender& s, int event, const char* text, long number) {
  if (s.failed) return;
  if (s.progress(event, text, number) == 0) fail(s, kXmOperator);
}

void pause_two_ticks(Sender& s) {
  timer_set(s.pause, 1);   // one tenth is two ticks
  while (!timer_expired(s.pause)) xline_idle();
}

bool read_block(Sender& s, long number, uint8_t* data, unsigned size) {
  if (number != s.last_read + 1 &&
      fseek(s.file, long(xmodem_block_offset(s.plan, uint32_t(number))), SEEK_SET) != 0) {
    fail(s, kXmDisk);
    return false;
  }
  size_t n = fread(data, 1, size, s.file);
  if (ferror(s.file)) {
    fail(s, kXmDisk);
    return false;
  }
  memset(data + n, 0x1A, size - n);
  s.last_read = number;
  return true;
}

void send_block(Sender& s, long number) {
  uint8_t data[1024];
  unsigned size = 128;
  const uint8_t* body = s.header;
  if (number > 0) {
    size = xmodem_block_size(s.plan, uint32_t(number));
    if (!read_block(s, number, data, size)) return;
    body = data;
    uint32_t end = xmodem_block_offset(s.plan, uint32_t(number)) + size;
    meter_position(end < s.length ? end : s.length);
  }
  uint8_t wire[3 + 1024 + 2];
  wire[0] = size == 1024 ? kStx : kSoh;
  wire[1] = uint8_t(number & 0xFF);
  wire[2] = uint8_t(~number & 0xFF);
  memcpy(wire + 3, body, size);
  unsigned n = 3 + size;
  if (s.crc) {
    uint16_t crc = crc16_block(0, body, size);
    wire[n++] = uint8_t(crc >> 8);
    wire[n++] = uint8_t(crc);
  } else {
    uint8_t sum = 0;
    for (unsigned i = 0; i < size; i++) sum = uint8_t(sum + body[i]);
    wire[n++] = sum;
  }
  xline_write(wire, n);
  report(s, 3, "Sent block ", number);
}

// The receiver followed an ACK or NAK with a block number and its complement.
void numbered_reply(Sender& s, bool ack) {
  long block = s.next - ((s.next - s.reply_number) & 0xFF);
  if (block <= s.next - 20) return;
  s.window = s.window_option > 1 ? s.window_option : 1;
  if (ack) {
    if (block > s.next - 1) block = s.next - 1;
    if (block > s.last_ack) s.last_ack = block;
    report(s, 4, "ACK S ", block);
  } else {
    s.next = block;
    report(s, 5, "NAK S ", block);
  }
}

void ordinary_reply(Sender& s, int c) {
  if (c == kAck) {
    if (!s.started) return;
    if (s.window == 1) {
      if (s.last_ack < s.next - 1) s.last_ack++;   // an ACK for a block not yet sent is noise
      report(s, 4, "ACK   ", s.last_ack);
      // YMODEM: after block 0 the receiver asks again before block 1.
      if (s.batch && !s.batch_end && s.last_ack == 0) s.started = false;
    }
    s.reply = Reply::after_ack;
    s.naks = 0;
  } else if (c == kNak || c == 'C') {
    if (!s.started) {
      s.started = true;
      s.crc = c == 'C';
    }
    com_flush_tx();
    pause_two_ticks(s);
    if (s.window == 1) {
      s.next = s.last_ack + 1;
      report(s, 5, "NAK   ", s.next);
    }
    s.reply = Reply::after_nak;
    if (++s.naks >= kNakLimit) fail(s, kXmErrors);
  }
}

void handle_byte(Sender& s, int c) {
  if (c == kCan) {
    if (s.can_seen) fail(s, kXmRemote);
    s.can_seen = true;
    return;
  }
  s.can_seen = false;
  if (s.reply == Reply::ack_number || s.reply == Reply::nak_number) {
    bool ack = s.reply == Reply::ack_number;
    s.reply = Reply::idle;
    if (c == (~s.reply_number & 0xFF)) numbered_reply(s, ack);
    if (s.window > 1) return;
  } else if (s.reply == Reply::after_ack || s.reply == Reply::after_nak) {
    s.reply = s.reply == Reply::after_ack ? Reply::ack_number : Reply::nak_number;
    s.reply_number = c;
    if (s.window > 1) return;
  }
  ordinary_reply(s, c);
}

// Opens the file and prepares block 0 and the block plan; false when the
// file cannot be found or opened.
bool prepare_file(Sender& s, const char* name, const TransferOptions& o) {
  long length = dos_file_size(name);
  time_t mtime = 0;
  if (length < 0 || dos_file_time(name, &mtime) != 0) return false;
  s.file = dos_fopen(name, "rb");
  if (!s.file) return false;
  memset(s.header, 0, sizeof s.header);
  if (s.batch) {
    BatchTotals t = batch_totals_get(com_get_port());
    fileinfo_build(s.header, name, uint32_t(length), fileinfo_stamp(mtime), t.files_left,
                   t.bytes_left);
  }
  s.length = uint32_t(length);
  s.plan = xmodem_plan(s.length, o.long_blocks != 0);
  meter_start(name, s.length, 0);
  s.last_ack = s.batch ? -1 : 0;
  return true;
}

void run(Sender& s) {
  while (!s.failed && !s.done) {
    if (xline_lost()) {
      fail(s, kXmCarrier);
      break;
    }
    if (timer_expired(s.timer)) {
      fail(s, kXmTimeout);
      break;
    }
    if (s.last_ack >= s.end_mark) {
      s.done = true;
      break;
    }
    bool sent = false;
    if (s.started && s.next <= s.last_ack + s.window && s.next <= s.end_mark) {
      if (s.next < s.end_mark) {
        send_block(s, s.next);
      } else if (s.batch_end) {
        xline_drain();
        s.done = true;
        break;
      } else {
        xline_put(kEot);
        report(s, 1, "Sent EOT", 10);
      }
      s.next++;
      timer_set(s.timer, kReplyWait);
      sent = true;
    }
    // Once the file is acknowledged, what follows (a batch receiver's start
    // for the next file) is left for the next call.
    while (!s.failed && s.last_ack < s.end_mark && xline_ready()) handle_byte(s, xline_take());
    if (!sent) xline_idle();
  }
}

// A YMODEM receiver may ask for the next file in the same breath as it
// acknowledges the end of this one, so the call that goes on with a batch
// keeps the input that came since (the port of that batch, or -1).
int batch_going_port = -1;

}  // namespace

int xmodem_send(const char* name, TransferProgress progress) {
  const TransferOptions& o = *transfer_options_get();
  Sender s{};
  s.progress = progress;
  s.batch = o.batch_kind == 1;
  s.window_option = o.window;
  LineSaved saved;
  bool going_on = s.batch && batch_going_port == com_get_port();
  batch_going_port = -1;
  xline_enter(&saved, 0xF1, 0, going_on);
  s.timer = timer_alloc();
  s.pause = timer_alloc();
  if (!s.timer || !s.pause) {
    fail(s, kXmNoTimer);
  } else if (!name || !name[0]) {
    memset(s.header, 0, sizeof s.header);
    s.batch_end = true;
    s.last_ack = -1;
    s.end_mark = 1;
  } else if (!prepare_file(s, name, o)) {
    fail(s, kXmNoFile);
  } else {
    report(s, 2, name, long(s.plan.count));
    s.end_mark = long(s.plan.count) + 1;
  }
  if (!s.failed) {
    s.next = 1;
    s.window = 1;
    timer_set(s.timer, kStartWait);
    run(s);
  }
  if (s.done && s.batch && !s.batch_end) batch_going_port = com_get_port();
  if (s.done && !s.batch_end) report(s, 9, "End of file", 1);
  if (s.failed) {
    xline_cancel(5);
    outcome_report(progress, s.outcome);
  }
  if (s.timer) timer_free(s.timer);
  if (s.pause) timer_free(s.pause);
  if (s.file) fclose(s.file);
  xline_leave(&saved);
  return s.done ? 1 : 0;
}
