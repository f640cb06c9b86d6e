// transfer/xmodem_receive.cpp -- the XMODEM family receiver.
//
// Asks with C (falling back to NAK after three silent tries), checks each
// block's number, complement and check value, acknowledges good blocks and
// duplicates, and takes name, length and date from a block 0.  A received
// name is reduced to a safe base name that stays in the target directory,
// and a file already there under it is never replaced: the new one takes a
// free name (transfer/received.h).
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "serial/com.h"
#include "transfer/crc.h"
#include "transfer/fileinfo.h"
#include "transfer/line_io.h"
#include "transfer/meter.h"
#include "transfer/received.h"
#include "transfer/xmodem.h"

namespace {

constexpr unsigned kBlockWait = 100;   // tenths
constexpr unsigned kCharWait = 5;      // tenths
constexpr unsigned kEotQuiet = 1;      // tenths of silence that make an EOT genuine
constexpr int kErrorLimit = 10;
constexpr char kPlaceholder[] = "RECEIVE.$$$";

struct Receiver {
  TransferProgress progress;
  TimerHandle block_timer;
  TimerHandle char_timer;
  char dir[kDosPath];     // where the file goes
  char name[kDosPath];    // its name there: the target's, the placeholder, or block 0's
  bool target_is_dir;
  bool name_offered;      // the name came from the sender
  ReceivedFile target;
  bool batch;
  bool long_blocks;
  FILE* file;
  bool header_seen;       // a block 0 named the file
  uint32_t length;        // from block 0; 0 when unknown
  uint32_t written;
  uint32_t mtime;
  long expected;
  bool first_phase;
  bool checksum;
  int errors;
  bool can_seen;
  int result;             // -1 running, 0 nothing (more), 1 a file arrived
  bool failed;
  XferOutcome outcome;
};

void fail(Receiver& r, XferOutcome outcome) {
  if (r.failed || r.result >= 0) return;
  r.failed = true;
  r.outcome = xline_outcome(outcome);
}

void report(Receiver& r, int event, const char* text, long number) {
  if (r.failed) return;
  if (r.progress(event, text, number) == 0) fail(r, kXmOperator);
}

void request(Receiver& r) { xline_put(r.checksum ? kNak : 'C'); }

bool separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// A target that names a directory takes the placeholder until block 0
// names the file; one that names a file is split into directory and name.
void set_target(Receiver& r, const char* target) {
  char path[kDosPath];
  snprintf(path, sizeof path, "%s", target ? target : "");
  size_t n = strlen(path);
  r.target_is_dir = n == 0 || separator(path[n - 1]) || dos_is_directory(path);
  if (r.target_is_dir) {
    snprintf(r.dir, sizeof r.dir, "%s", path);
    snprintf(r.name, sizeof r.name, "%s", kPlaceholder);
    return;
  }
  size_t cut = n;
  while (cut > 0 && !separator(path[cut - 1])) cut--;
  snprintf(r.dir, sizeof r.dir, "%.*s", int(cut), path);
  snprintf(r.name, sizeof r.name, "%s", path + cut);
}

void take_name(Receiver& r, const char* name) {
  if (!r.target_is_dir || !name[0]) return;
  snprintf(r.name, sizeof r.name, "%s", name);
  r.name_offered = true;
}

const char* shown(const Receiver& r) { return r.target.path[0] ? r.target.path : r.name; }

// The sender's names never replace a file; the placeholder and a name the
// caller gave do, as long as it is not one of the program's own.
bool create_file(Receiver& r, long blocks) {
  ReceiveUse use = r.name_offered ? kReceiveAside : kReceiveReuse;
  if (received_choose(&r.target, r.dir, r.name, use, r.progress) != 0 ||
      !(r.file = received_open(&r.target, 0))) {
    fail(r, kXmNoCreate);
    return false;
  }
  meter_start(r.target.path, r.length, 0);
  report(r, 9, r.target.path, blocks);
  return true;
}

// The close writes what the buffer still holds: a failure there is a
// write error like any other.
void finish_file(Receiver& r) {
  bool written = !r.file || fclose(r.file) == 0;
  r.file = nullptr;
  if (!written) return fail(r, kXmWrite);
  if (r.mtime) dos_set_file_time(r.target.path, fileinfo_unstamp(r.mtime));
  received_complete(&r.target);
}

// Block 0 (128 or 1024 bytes): the file header.  Returns false when the
// batch has ended.
bool block_zero(Receiver& r, const uint8_t* data, unsigned size) {
  xline_put(kAck);
  report(r, 8, "", 0);
  FileInfo info;
  long blocks = 0;
  if (r.batch) {
    fileinfo_parse(data, size, &info);
    if (!info.name[0]) return false;
    request(r);
    int port = com_get_port();
    batch_totals_set(port, info.files_left, info.bytes_left);
    unsigned size = r.long_blocks ? 1024 : 128;
    blocks = long((info.length + size - 1) / size);
    if (info.files_left > 1) {
      char text[16];
      snprintf(text, sizeof text, "%lu", (unsigned long)info.bytes_left);
      report(r, 11, text, info.files_left);
    }
  } else {
    fileinfo_parse_plain(data, &info);
    if (info.program[0]) report(r, 10, info.program, 0);
  }
  take_name(r, info.name);
  r.length = info.length;
  r.mtime = info.mtime;
  r.header_seen = true;
  if (r.failed || !create_file(r, blocks)) return true;
  r.errors = 0;
  r.first_phase = false;
  return true;
}

void data_block(Receiver& r, const uint8_t* data, unsigned size) {
  xline_put(kAck);
  report(r, 8, "", r.expected);
  r.errors = 0;
  r.first_phase = false;
  if (!r.file && !create_file(r, 0)) return;
  size_t n = size;
  if (r.length > 0) n = r.length - r.written < size ? r.length - r.written : size;
  if (n > 0) {
    size_t w = fwrite(data, 1, n, r.file);
    if (ferror(r.file)) return fail(r, kXmWrite);
    if (w < n) return fail(r, kXmShortWrite);
  }
  r.written += uint32_t(n);
  meter_position(r.written);
  r.expected++;
}

// A counted error: status word, then a fresh request.
void error(Receiver& r, const char* status) {
  if (++r.errors > kErrorLimit) return fail(r, kXmErrors);
  if (r.first_phase && r.errors >= 4) r.checksum = true;
  request(r);
  report(r, 7, status, r.expected);
  timer_set(r.block_timer, kBlockWait);
}

// Reads one byte of a block within the character time-out; -1 when none.
int block_byte(Receiver& r) {
  int c = xline_get(r.char_timer, kCharWait);
  if (c == kLineNoCarrier) fail(r, kXmCarrier);
  return c < 0 ? -1 : c;
}

void block(Receiver& r, int head) {
  unsigned size = head == kStx ? 1024 : 128;
  bool checksum = head == kSyn || r.checksum;
  int number = block_byte(r);
  if (number < 0) return;
  int complement = block_byte(r);
  if (complement < 0 || complement != (~number & 0xFF)) return;
  unsigned ahead = unsigned(number - r.expected) & 0xFF;
  if (ahead >= 1 && ahead <= 100) {
    report(r, 1, "Future block", 12);
    return;
  }
  uint8_t data[1024];
  uint16_t crc = 0;
  uint8_t sum = 0;
  for (unsigned i = 0; i < size; i++) {
    int c = block_byte(r);
    if (c < 0) return r.failed ? void() : error(r, "Short");
    data[i] = uint8_t(c);
    crc = crc16_update(crc, data[i]);
    sum = uint8_t(sum + data[i]);
  }
  if (checksum) {
    int c = block_byte(r);
    if (c < 0) return r.failed ? void() : error(r, "Short");
    if (c != sum) return error(r, "Chk");
  } else {
    int hi = block_byte(r);
    int lo = hi < 0 ? -1 : block_byte(r);
    if (lo < 0) return r.failed ? void() : error(r, "Short");
    if (uint16_t(hi << 8 | lo) != crc) return error(r, "CRC");
  }
  if (number == 0 && r.expected == 1) {
    if (!block_zero(r, data, size)) {
      report(r, 1, "No more files", 2);
      r.result = 0;
    }
  } else if (number == (r.expected & 0xFF)) {
    data_block(r, data, size);
  } else {
    xline_put(kAck);
    report(r, 8, "Dup", number);
    r.errors = 0;
  }
  timer_set(r.block_timer, kBlockWait);
}

// An EOT that more bytes follow at once is a stray data byte, not the end.
bool genuine_eot(Receiver& r) {
  timer_set(r.char_timer, kEotQuiet);
  while (!timer_expired(r.char_timer)) {
    if (xline_ready()) return false;
    xline_idle();
  }
  return !xline_ready();
}

void end_of_file(Receiver& r) {
  xline_put(kAck);
  report(r, 8, "", r.expected);
  if (r.expected == 1 && !r.header_seen) {
    if (r.file) {
      fclose(r.file);
      r.file = nullptr;
      dos_remove(r.target.path);
      received_complete(&r.target);
    }
    report(r, 1, "No more files", 2);
    r.result = 0;
    return;
  }
  finish_file(r);
  if (!r.failed) r.result = 1;
}

void run(Receiver& r) {
  request(r);
  report(r, 7, "Init", r.expected);
  timer_set(r.block_timer, kBlockWait);
  while (!r.failed && r.result < 0) {
    if (xline_lost()) return fail(r, kXmCarrier);
    if (!xline_ready()) {
      if (timer_expired(r.block_timer)) {
        error(r, "Time");
      } else {
        xline_idle();
      }
      continue;
    }
    int c = xline_take();
    if (c == kCan) {
      if (r.can_seen) return fail(r, kXmRemote);
      r.can_seen = true;
      continue;
    }
    r.can_seen = false;
    if (c == kEot) {
      if (genuine_eot(r)) end_of_file(r);
    } else if (c == kSoh || c == kStx || c == kSyn) {
      block(r, c);
    }
  }
}

}  // namespace

int xmodem_receive(const char* target, TransferProgress progress) {
  const TransferOptions& o = *transfer_options_get();
  Receiver r{};
  r.progress = progress;
  r.batch = o.batch_kind == 1;
  r.long_blocks = o.long_blocks != 0;
  r.expected = 1;
  r.first_phase = true;
  r.result = -1;
  set_target(r, target);
  LineSaved saved;
  xline_enter(&saved, 0xF1, 0);
  r.block_timer = timer_alloc();
  r.char_timer = timer_alloc();
  if (!r.block_timer || !r.char_timer) {
    fail(r, kXmNoTimer);
  } else {
    run(r);
  }
  if (r.failed) {
    xline_cancel(5);
    outcome_report(progress, r.outcome, shown(r));
  } else if (r.result == 1) {
    outcome_report(progress, kXmEndOfFile);
  }
  if (r.file) fclose(r.file);
  if (r.block_timer) timer_free(r.block_timer);
  if (r.char_timer) timer_free(r.char_timer);
  xline_leave(&saved);
  return r.result == 1 && !r.failed ? 1 : 0;
}
