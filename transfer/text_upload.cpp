// transfer/text_upload.cpp -- a text file sent as typed lines.
//
// Lines longer than 79 characters are broken at their last blank; after
// such a break the single line ends of a hard-wrapped paragraph run on as
// blanks until an empty line ends the paragraph.
#include <cstdio>

#include "core/app.h"
#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "serial/com.h"
#include "serial/timer.h"
#include "transfer/transfer.h"

namespace {

constexpr int kMaxLines = 65000;
constexpr unsigned kRoomNeeded = 2032;
constexpr int kLineMax = 79;

struct Upload {
  char line[kLineMax + 2];
  int n;
  int lines;
  bool wrapped;     // the last line was broken automatically
  bool cr_blank;    // the last CR was taken as a blank
  int last;         // the byte before this one
};

void line_pause() { tick_pause(2 * app.line_wait); }

void send_line(Upload& u, int count) {
  tick_wait();   // two ticks at the start of every line
  for (int i = 0; i < count; i++) {
    com_put(u.line[i]);
    tick_pause(app.char_wait);
  }
  com_put('\r');
  tick_pause(app.char_wait);
  u.lines++;
}

// The line passed 79 characters: break it at its last blank.
void break_line(Upload& u) {
  int blank = u.n - 1;
  while (blank >= 0 && u.line[blank] != ' ') blank--;
  if (blank < 0) {
    send_line(u, u.n);
    u.n = 0;
  } else {
    send_line(u, blank);
    int rest = u.n - blank - 1;
    for (int i = 0; i < rest; i++) u.line[i] = u.line[blank + 1 + i];
    u.n = rest;
  }
  u.wrapped = true;
  tick_pause(2);
  line_pause();
}

void end_line(Upload& u) {
  send_line(u, u.n);
  u.n = 0;
  line_pause();
}

void pass_host_output(const TransferHooks& hooks) {
  if (hooks.host_output)
    while (com_rx_ready()) hooks.host_output();
}

}  // namespace

int text_upload(const char* name) {
  FILE* f = dos_fopen(name, "rb");
  if (!f) {
    notify_sessionf("\nCan not open text file %s\n", name);
    return 1;
  }
  TransferHooks hooks = transfer_hooks();
  tick_pause(18);
  Upload u{};
  u.last = -1;
  while (u.lines < kMaxLines) {
    if (!com_carrier()) {
      if (hooks.logoff) hooks.logoff();
      break;
    }
    if (com_tx_free() < kRoomNeeded) {
      pass_host_output(hooks);
      tick_wait();
      continue;
    }
    pass_host_output(hooks);
    int c = fgetc(f);
    if (c == 0 || c == '\n') continue;
    if (c == kSub || c == EOF) {
      if (u.n > 0) send_line(u, u.n);
      break;
    }
    if (c == '\r') {
      if (u.cr_blank) {   // an empty line ends the paragraph
        if (u.n > 0 && u.line[u.n - 1] == ' ') u.n--;
        end_line(u);
        send_line(u, 0);
        u.wrapped = u.cr_blank = false;
      } else if (u.wrapped && u.last != ' ') {
        u.cr_blank = true;
        c = ' ';
      } else {
        end_line(u);
        u.wrapped = false;
      }
      if (c == '\r') {
        u.last = c;
        continue;
      }
    } else {
      u.cr_blank = false;
    }
    u.line[u.n++] = char(c);
    u.last = c;
    if (u.n > kLineMax) break_line(u);
  }
  fclose(f);
  return 0;
}
