// tests/transfer/fuzz_receive.h -- what the receivers' fuzz targets share:
// one receive through the front end, the fuzz input being everything the
// sender sends.  The far end is the in-process peer on COM1 and the clock
// is the manual one, so a sender that falls silent costs the receiver's
// time-outs and retries in no real time.  Include it in the one file of a
// target (after tests/support/fuzz_scratch.h).
//
// The sender waits for answers as a real one does: the input is cut into
// bursts at each kBurstEnd, and the next burst goes only once the last one
// is taken and the receiver has sent something since (a receiver discards
// what is waiting when it starts and between files).  Once everything is
// sent and the receiver speaks again, the sender hangs up.  The seeds are
// captures of real sends with kBurstEnd wherever the sender waited.
//
// The UART asks the peer for bytes at every idle poll of a wait; while the
// sender has nothing to say, each such poll lets a timer tick of manual time
// pass, so the receiver's time-outs cost a few polls rather than the
// platform's usual number per tick.
//
// What must hold whatever came in: the receiver ends, every file it made is
// a plain file in the receive folder, and no file holds more data than the
// sender sent.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/notify.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "serial/timer.h"
#include "transfer/transfer.h"
#include "transfer/xmodem.h"

constexpr char kBurstEnd[] = "#~#~";
constexpr uint64_t kSilentPollMs = 55;   // one timer tick

namespace fuzz_receive_detail {

struct Sender {
  const char* data;
  size_t size;
  size_t next;    // where the next burst starts; size when all went
  size_t heard;   // bytes the receiver had sent when the last burst went
};
inline Sender sender;

inline void answer(LinePeer* p) {
  Sender& s = sender;
  if (p->from_uart.size() == s.heard) {
    clock_advance(kSilentPollMs);
    return;
  }
  s.heard = p->from_uart.size();
  if (s.next >= s.size) {
    p->lines &= ~kLineDcd;
    return;
  }
  std::string_view rest(s.data + s.next, s.size - s.next);
  size_t end = rest.find(kBurstEnd);
  size_t n = end == std::string_view::npos ? rest.size() : end;
  p->to_uart.append(rest.data(), n);
  s.next += end == std::string_view::npos ? n : n + sizeof kBurstEnd - 1;
}

inline void check_folder(size_t sent) {
  DIR* d = opendir(".");
  if (!d) abort();
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    struct stat st;
    fuzz_check(lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode));
    fuzz_check(size_t(st.st_size) <= sent);
  }
  closedir(d);
}

}  // namespace fuzz_receive_detail

// Runs one receive of protocol `code` into the current folder, `target`
// being the name asked for (empty for the batch protocols).
inline void fuzz_receive(int code, const char* target, const uint8_t* data, size_t size) {
  using namespace fuzz_receive_detail;
  fuzz_clear_folder();
  clock_use_manual(1000);
  com_reset();
  timer_reset();
  pc_reset();
  line_reset();
  notify_reset();
  transfer_reset();
  xmodem_reset();
  LinePeer* peer = line_bind_peer(1);
  sender = Sender{reinterpret_cast<const char*>(data), size, 0, 0};
  peer->on_drained = answer;
  fuzz_check(com_install(0, 8192, 4096) == 1);
  com_set_line(115200, 8, 0, 1);
  com_set_flow(kFlowRtsReceive | kFlowCtsTransmit);
  transfer_protocol = int16_t(code);
  snprintf(transfer_request, sizeof transfer_request, "%s", target);
  transfer_run(0);
  com_close_all();
  check_folder(size);
}
