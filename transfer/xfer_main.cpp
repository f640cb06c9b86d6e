// transfer/xfer_main.cpp -- xfer: the transfer engines on standard input
// and output, for piping to another program or a socket.
//
//   xfer [-w BYTES] [-n] send CODE FILE...
//   xfer [-w BYTES] [-n] receive CODE [DIR|NAME]
//
// Progress goes to standard error; Ctrl-C cancels the transfer.  Exit code
// 0 when something was transferred, 1 when nothing was, 2 for misuse.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "transfer/transfer.h"

namespace {

constexpr int kPort = 0;   // COM1
constexpr unsigned kBaud = 115200;

const char kUsage[] =
    "usage: xfer [-w BYTES] [-n] send CODE FILE...\n"
    "       xfer [-w BYTES] [-n] receive CODE [DIR|NAME]\n"
    "\n"
    "Runs a file transfer on standard input and output; progress goes to\n"
    "standard error, Ctrl-C cancels.  CODE is the protocol:\n"
    "  0  XMODEM (checksum)     3  Kermit choice (runs XMODEM-1K)\n"
    "  1  XMODEM (CRC)          4  ZMODEM\n"
    "  2  XMODEM-1K             5  YMODEM batch\n"
    "A receive writes into DIR (default: the current directory); the\n"
    "single-file codes 0-3 may be given a file NAME instead.  Received\n"
    "names are reduced to safe 8.3 names inside that directory.\n"
    "ZMODEM: -w sends at most BYTES ahead of the receiver's acknowledgement\n"
    "(default 1024; 0 streams without waiting); -n receives without asking\n"
    "the sender to escape every control character.\n"
    "Exit code: 0 transferred, 1 nothing transferred, 2 wrong usage.\n";

struct Tool {
  uint64_t last_counter_ms;
  bool counter_shown;
  bool break_seen;   // Ctrl-C not yet answered
};

Tool tool;

// Progress lines on standard error; running counters at most ten a second.
void show(const char* text) {
  size_t n = strlen(text);
  bool counter = n > 0 && text[n - 1] == '\r';
  if (counter) {
    uint64_t now = clock_ms();
    if (tool.counter_shown && now - tool.last_counter_ms < 100) return;
    tool.last_counter_ms = now;
  }
  if (!counter && tool.counter_shown) fputs("\n", stderr);
  tool.counter_shown = counter;
  fputs(text, stderr);
  fflush(stderr);
}

void on_break() { tool.break_seen = true; }

// The abort hook: Ctrl-C stops the transfer, once per press.
int break_pressed() {
  cleanup_poll_break();
  bool seen = tool.break_seen;
  tool.break_seen = false;
  return seen ? 1 : 0;
}

const TransferHooks kHooks = {nullptr, nullptr, nullptr, break_pressed};

int usage(const char* why) {
  if (why) fprintf(stderr, "xfer: %s\n\n", why);
  fputs(kUsage, why ? stderr : stdout);
  return why ? 2 : 0;
}

bool parse_code(const char* text, int16_t* code) {
  if (!text[0] || text[1] || text[0] < '0' || text[0] > '5') return false;
  *code = int16_t(text[0] - '0');
  return true;
}

void open_line() {
  line_bind_stdio(kPort + 1);
  if (!com_install(kPort, 8192, 4096)) {
    fprintf(stderr, "xfer: no memory for the line buffers\n");
    exit(1);
  }
  com_set_line(kBaud, 8, 0, 1);
  com_set_flow(kFlowRtsReceive | kFlowCtsTransmit);
}

void close_line() {
  while (!com_tx_empty() && com_carrier()) pc_idle();
  pc_service();
  com_remove(kPort);
}

// Reads the options before the direction into transfer_zmodem.  The index
// of the direction, or 0 after a usage message whose exit code is in *code.
int parse_options(int argc, char** argv, int* code) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) {
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
      *code = usage(nullptr);
      return 0;
    }
    if (!strcmp(argv[i], "-n")) {
      transfer_zmodem.receive_escape = 0;
      continue;
    }
    char* end = nullptr;
    long w = !strcmp(argv[i], "-w") && i + 1 < argc ? strtol(argv[++i], &end, 10) : -1;
    if (!end || *end || end == argv[i] || w < 0 || w > 32767) {
      *code = usage("options are -w BYTES (0 to 32767) and -n");
      return 0;
    }
    transfer_zmodem.send_window = int16_t(w);
  }
  return i;
}

// The directory a receive target names that does not exist, or null: a
// batch protocol (ZMODEM, YMODEM) or a name ending in "/" wants the target
// itself to be a directory, a single-file NAME wants its folder.
const char* missing_directory(const char* target) {
  static char dir[kDosPath];
  size_t len = strlen(target);
  if (transfer_protocol >= 4 || target[len - 1] == '/') {
    snprintf(dir, sizeof dir, "%s", target);
    return dir;
  }
  const char* slash = strrchr(target, '/');
  if (!slash) return nullptr;
  snprintf(dir, sizeof dir, "%.*s", int(slash - target), target);
  return dir[0] && !dos_is_directory(dir) ? dir : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  int first = parse_options(argc, argv, &code);
  if (first == 0) return code;
  argc -= first - 1;
  argv += first - 1;
  if (argc < 3) return usage("a direction and a protocol code are needed");
  bool sending = !strcmp(argv[1], "send");
  if (!sending && strcmp(argv[1], "receive") != 0)
    return usage("the direction is \"send\" or \"receive\"");
  if (!parse_code(argv[2], &transfer_protocol)) return usage("CODE is a digit 0-5");
  if (sending && argc < 4) return usage("nothing to send");
  if (!sending && argc > 4) return usage("a receive takes one DIR or NAME");
  if (sending) {
    for (int i = 3; i < argc; i++) {
      if (dos_file_size(argv[i]) < 0 || dos_is_directory(argv[i])) {
        fprintf(stderr, "xfer: %s: no such file\n", argv[i]);
        return 2;
      }
    }
  }
  NotifyOps ops{};
  ops.session = show;
  notify_install(&ops);
  cleanup_set_break_handler(on_break);
  transfer_install_hooks(&kHooks);

  const char* target = argc == 4 ? argv[3] : "";
  if (!sending && target[0]) {
    if (dos_is_directory(target)) {
      if (chdir(target) != 0) {
        fprintf(stderr, "xfer: cannot enter %s\n", target);
        return 2;
      }
      target = "";
    } else if (const char* missing = missing_directory(target)) {
      fprintf(stderr, "xfer: %s: no such directory\n", missing);
      return 2;
    }
  }
  open_line();
  int result;
  if (sending) {
    result = transfer_send_files(argv + 3, argc - 3);
  } else {
    snprintf(transfer_request, sizeof transfer_request, "%s", target);
    result = transfer_run(0);
  }
  close_line();
  if (tool.counter_shown) fputs("\n", stderr);
  return result == 0 ? 0 : 1;
}
