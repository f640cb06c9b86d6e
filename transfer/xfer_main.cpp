// transfer/xfer_main.cpp -- xfer: the transfer engines on standard input
// and output, for piping to another program or a socket.
//
//   xfer [-s] [-w BYTES] [-n] [-q|-v] send CODE FILE...
//   xfer [-s] [-w BYTES] [-n] [-q|-v] receive CODE [DIR|NAME]
//
// ZMODEM streams: no send window, and a receive asks for no escaping beyond
// the protocol's own.  -s takes the program's session choices instead (a
// 1024-byte window; every control character escaped), -w and -n change one
// of them.  Standard error gets a progress line when it is a terminal and
// the failures always; Ctrl-C cancels the transfer.  A received file never
// takes the name of one of the program's own files; the SIGs' file names
// come from the ORVIK.CFG in the receive directory, when there is one.
// Exit code 0 when something was transferred, 1 when nothing was, 2 for
// misuse.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "transfer/meter.h"
#include "transfer/transfer.h"

namespace {

constexpr int kPort = 0;   // COM1
constexpr unsigned kBaud = 115200;
constexpr uint64_t kRedrawMs = 100;   // progress lines and counters at most ten a second
constexpr uint64_t kLastWordsMs = 10000;   // for the last bytes to go (a cancel, "OO") at the end
constexpr ZmodemChoice kStreaming = {0, 0};

const char kUsage[] =
    "usage: xfer [-s] [-w BYTES] [-n] [-q|-v] send CODE FILE...\n"
    "       xfer [-s] [-w BYTES] [-n] [-q|-v] receive CODE [DIR|NAME]\n"
    "\n"
    "Runs a file transfer on standard input and output; Ctrl-C cancels.\n"
    "CODE is the protocol:\n"
    "  0  XMODEM (checksum)     3  Kermit choice (runs XMODEM-1K)\n"
    "  1  XMODEM (CRC)          4  ZMODEM\n"
    "  2  XMODEM-1K             5  YMODEM batch\n"
    "A receive writes into DIR (default: the current directory); the\n"
    "single-file codes 0-3 may be given a file NAME instead.  Received\n"
    "names are reduced to safe 8.3 names inside that directory.  The\n"
    "program's own files (ORVIK.CFG, EMAIL.DAT ...) and links are never\n"
    "written: a file offered under such a name, and a YMODEM file whose\n"
    "name is taken, is stored under a free name (NAME~1.EXT ...).\n"
    "\n"
    "ZMODEM streams: the sender does not wait for acknowledgements and the\n"
    "receiver asks for no escaping beyond the protocol's own.\n"
    "  -s        the program's session choices instead: at most 1024 bytes\n"
    "            sent ahead of the receiver's acknowledgement, and a receive\n"
    "            that has every control character escaped\n"
    "  -w BYTES  at most BYTES sent ahead (0 to 32767; 0 streams)\n"
    "  -n        a receive without control characters escaped\n"
    "Standard error shows a progress line (file, bytes, percent, rate, time\n"
    "left) when it is a terminal, and failures always.\n"
    "  -q        no progress line\n"
    "  -v        the transfer's event lines, as the session screen shows them\n"
    "Exit code: 0 transferred, 1 nothing transferred, 2 wrong usage.\n";

struct Options {
  bool session;     // -s
  long window;      // -w; -1 when not given
  bool no_escape;   // -n
  bool quiet;       // -q
  bool verbose;     // -v
};

struct Tool {
  bool bar;                  // the progress line is wanted
  bool verbose;
  TransferMeter seen;        // the meter as of the last progress event
  uint64_t file_start_ms;
  uint64_t drawn_ms;
  size_t drawn_len;          // length of the progress line on the screen
  bool line_open;            // a progress line or a counter waits for its line end
  unsigned ended;            // the last file whose progress line has its final figures
  bool break_seen;           // Ctrl-C not yet answered
};

Tool tool;

// ---- the progress line ----

void put_size(char* out, size_t n, double bytes) {
  if (bytes < 1024 * 1024)
    snprintf(out, n, "%.1f KB", bytes / 1024);
  else
    snprintf(out, n, "%.1f MB", bytes / (1024 * 1024));
}

void put_time(char* out, size_t n, double secs) {
  if (secs < 60)
    snprintf(out, n, "%.1f s", secs);
  else
    snprintf(out, n, "%u:%02u", unsigned(secs) / 60, unsigned(secs) % 60);
}

// "name  3.1 MB/20.0 MB  15%  42.7 MB/s  0.4 s left"; a finished file shows
// the time it took instead of the time left.
void draw(bool finished) {
  const TransferMeter& m = tool.seen;
  double secs = double(clock_ms() - tool.file_start_ms) / 1000;
  double moved = m.position > m.first ? double(m.position - m.first) : 0;
  double rate = secs > 0 ? moved / secs : 0;
  const char* slash = strrchr(m.name, '/');
  char line[160], part[32];
  int n = snprintf(line, sizeof line, "%.30s  ", slash ? slash + 1 : m.name);
  put_size(part, sizeof part, m.position);
  n += snprintf(line + n, sizeof line - n, "%s", part);
  if (m.length) {
    put_size(part, sizeof part, m.length);
    n += snprintf(line + n, sizeof line - n, "/%s  %3u%%", part,
                  unsigned(uint64_t(m.position) * 100 / m.length));
  }
  put_size(part, sizeof part, rate);
  n += snprintf(line + n, sizeof line - n, "  %s/s", part);
  if (finished) {
    put_time(part, sizeof part, secs);
    n += snprintf(line + n, sizeof line - n, "  %s", part);
  } else if (m.length && rate > 0 && m.position <= m.length) {
    put_time(part, sizeof part, (m.length - m.position) / rate);
    n += snprintf(line + n, sizeof line - n, "  %s left", part);
  }
  size_t len = size_t(n);
  fprintf(stderr, "\r%s%*s", line, tool.drawn_len > len ? int(tool.drawn_len - len) : 0, "");
  fflush(stderr);
  tool.drawn_len = len;
  tool.line_open = true;
}

void end_line() {
  if (tool.bar && tool.seen.files != tool.ended) {
    draw(true);
    tool.ended = tool.seen.files;
  }
  if (tool.line_open) fputs("\n", stderr);
  tool.line_open = false;
  tool.drawn_len = 0;
}

// Session-screen text without its leading blanks and arrow (" -> Disk error").
const char* bare(const char* text) {
  while (*text == ' ') text++;
  return strncmp(text, "-> ", 3) == 0 ? text + 3 : text;
}

// At every progress event: a new file ends the last one's line, a new
// failure is said at once, and the line is drawn again now and then.
void follow_meter() {
  const TransferMeter& m = meter_get();
  uint64_t now = clock_ms();
  if (m.files != tool.seen.files) {
    end_line();
    tool.file_start_ms = now;
    tool.drawn_ms = 0;
  }
  if (m.failures != tool.seen.failures && !tool.verbose) {
    end_line();
    if (m.files)
      fprintf(stderr, "xfer: %s: %s\n", m.name, bare(m.failure));
    else
      fprintf(stderr, "xfer: %s\n", bare(m.failure));
  }
  tool.seen = m;
  if (tool.bar && m.files && (!tool.line_open || now - tool.drawn_ms >= kRedrawMs)) {
    tool.drawn_ms = now;
    draw(false);
  }
}

// -v: the progress lines as the session screen has them; running counters
// (ending in a bare CR) at most ten a second.
void show_line(const char* text) {
  size_t n = strlen(text);
  bool counter = n > 0 && text[n - 1] == '\r';
  uint64_t now = clock_ms();
  if (counter) {
    if (tool.line_open && now - tool.drawn_ms < kRedrawMs) return;
    tool.drawn_ms = now;
  }
  if (!counter && tool.line_open) fputs("\n", stderr);
  tool.line_open = counter;
  fputs(text, stderr);
  fflush(stderr);
}

void show(const char* text) {
  if (tool.verbose) show_line(text);
  follow_meter();
}

// ---- Ctrl-C ----

void on_break() { tool.break_seen = true; }

// The abort hook: Ctrl-C stops the transfer, once per press.
int break_pressed() {
  cleanup_poll_break();
  bool seen = tool.break_seen;
  tool.break_seen = false;
  return seen ? 1 : 0;
}

const TransferHooks kHooks = {nullptr, nullptr, nullptr, break_pressed};

// ---- the command line and the line ----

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

// The options before the direction.  The index of the direction, or 0
// after a usage message whose exit code is in *code.
int parse_options(int argc, char** argv, Options* o, int* code) {
  *o = Options{false, -1, false, false, false};
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) {
    const char* a = argv[i];
    if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
      *code = usage(nullptr);
      return 0;
    }
    if (!strcmp(a, "-s")) {
      o->session = true;
    } else if (!strcmp(a, "-n")) {
      o->no_escape = true;
    } else if (!strcmp(a, "-q")) {
      o->quiet = true;
    } else if (!strcmp(a, "-v")) {
      o->verbose = true;
    } else {
      char* end = nullptr;
      long w = !strcmp(a, "-w") && i + 1 < argc ? strtol(argv[++i], &end, 10) : -1;
      if (!end || *end || end == argv[i] || w < 0 || w > 32767) {
        *code = usage("options are -s, -w BYTES (0 to 32767), -n, -q and -v");
        return 0;
      }
      o->window = w;
    }
  }
  if (o->quiet && o->verbose) {
    *code = usage("-q and -v do not go together");
    return 0;
  }
  return i;
}

void apply(const Options& o) {
  transfer_zmodem = o.session ? kSessionZmodem : kStreaming;
  if (o.window >= 0) transfer_zmodem.send_window = int16_t(o.window);
  if (o.no_escape) transfer_zmodem.receive_escape = 0;
  tool.verbose = o.verbose;
  tool.bar = !o.quiet && !o.verbose && isatty(2);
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

// What is still queued (a cancel sequence at the least) goes to the far end
// before the line closes, while it reads within kLastWordsMs.
void close_line() {
  uint64_t until = clock_ms() + kLastWordsMs;
  while (!com_tx_sent() && com_carrier() && clock_ms() < until) pc_idle();
  com_remove(kPort);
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
  Options options;
  int code = 0;
  int first = parse_options(argc, argv, &options, &code);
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
  apply(options);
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
  // A receive into the program's data directory keeps the files of every
  // SIG too: their names come from the SIG list of the ORVIK.CFG there.
  if (!sending && dos_exists(kConfigName)) settings_load();
  open_line();
  int result;
  if (sending) {
    result = transfer_send_files(argv + 3, argc - 3);
  } else {
    snprintf(transfer_request, sizeof transfer_request, "%s", target);
    result = transfer_run(0);
  }
  close_line();
  end_line();
  return result == 0 ? 0 : 1;
}
