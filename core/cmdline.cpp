// core/cmdline.cpp
#include "core/cmdline.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app.h"
#include "core/settings.h"

namespace {

struct Args {
  int argc;
  char** argv;
  int i;  // the argument being examined
  const char* arg() const { return argv[i]; }
  const char* next() const { return i + 1 < argc ? argv[i + 1] : nullptr; }
};

bool starts_with_nocase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

bool first_letter(const char* text, char lower) { return tolower((unsigned char)text[0]) == lower; }

// The number written after a prefix ("irq5" -> 5); 0 when there is none.
int number_after(const char* text, size_t prefix) { return atoi(text + prefix); }

bool t_cmd(const Args& a) { return strstr(a.arg(), ".cmd") || strstr(a.arg(), ".CMD"); }
void e_cmd(const Args& a) {
  app.command_file_pending = 1;
  snprintf(app.command_file_name, sizeof app.command_file_name, "%s", a.arg());
}

bool t_exit(const Args& a) { return strcasecmp(a.arg(), "exit") == 0; }
void e_exit(const Args&) { app.exit_after_session = 1; }

bool t_quiet(const Args& a) { return first_letter(a.arg(), 'q'); }
void e_quiet(const Args&) { app.quiet = 1; }

bool t_z(const Args& a) { return first_letter(a.arg(), 'z'); }
void e_z(const Args&) { app.ws_delete_after_ftp = 1; }

bool t_ftp(const Args& a) { return strcasecmp(a.arg(), "ftp") == 0; }
void e_ftp(const Args& a) {
  app.ftp_mode = 1;
  if (cfg->BaudRate == 0) cfg->BaudRate = 2400;
  if (const char* n = a.next()) {
    long baud = strtol(n, nullptr, 10);
    if (baud > 0 && baud <= 32767) cfg->BaudRate = int16_t(baud);
  }
}

bool t_vt100(const Args& a) { return first_letter(a.arg(), 'v'); }
void e_vt100(const Args&) { app.vt100_on = 1; }

bool t_nolog(const Args& a) { return starts_with_nocase(a.arg(), "nolog"); }
void e_nolog(const Args&) { app.log_off = 1; }

bool t_irq(const Args& a) { return starts_with_nocase(a.arg(), "irq"); }
void e_irq(const Args& a) {
  int irq = number_after(a.arg(), 3);
  app.irq_override = int16_t(irq >= 0 && irq <= 15 ? irq : 0);
  long base = a.next() ? strtol(a.next(), nullptr, 0) : 0;
  app.base_override = uint16_t(base > 0 && base <= 0xFFFF ? base : 0);
}

bool t_com(const Args& a) { return starts_with_nocase(a.arg(), "com"); }
void e_com(const Args& a) {
  int n = number_after(a.arg(), 3);
  if (n >= 1 && n <= 4) cfg->CommPort = int16_t(n);
}

// "lw5", or "lw" followed by the number; at least 1.
int16_t pacing_value(const Args& a) {
  int n = number_after(a.arg(), 2);
  if (n == 0 && a.next()) n = atoi(a.next());
  return int16_t(n < 1 ? 1 : (n > 1000 ? 1000 : n));
}

bool t_lw(const Args& a) { return starts_with_nocase(a.arg(), "lw"); }
void e_lw(const Args& a) { app.line_wait = pacing_value(a); }

bool t_cw(const Args& a) { return starts_with_nocase(a.arg(), "cw"); }
void e_cw(const Args& a) { app.char_wait = pacing_value(a); }

struct Option {
  bool (*test)(const Args&);
  void (*effect)(const Args&);
};

const Option kOptions[] = {
    {t_cmd, e_cmd},     {t_exit, e_exit},   {t_quiet, e_quiet}, {t_z, e_z},
    {t_ftp, e_ftp},     {t_vt100, e_vt100}, {t_nolog, e_nolog}, {t_irq, e_irq},
    {t_com, e_com},     {t_lw, e_lw},       {t_cw, e_cw},
};
static_assert(sizeof kOptions / sizeof kOptions[0] == 11);

}  // namespace

int cmdline_colour(int argc, char** argv) {
  if (argc == 2 && strlen(argv[1]) == 1 && argv[1][0] >= '1' && argv[1][0] <= '9') {
    return argv[1][0] - '0';
  }
  return 0;
}

int cmdline_ftp_first(int argc, char** argv) { return argc > 1 && strcasecmp(argv[1], "ftp") == 0; }

void cmdline_options(int argc, char** argv) {
  for (Args a{argc, argv, 1}; a.i < argc; a.i++) {
    for (const Option& o : kOptions) {
      if (o.test(a)) {
        o.effect(a);
        break;
      }
    }
  }
}

namespace {

constexpr const char* kUsage =
    "usage: orvik [option ...]\n"
    "  NAME.CMD        run the user command file NAME.CMD in the next session\n"
    "  exit            start an automated session at once and end after it\n"
    "  q               quiet: no warning beeps\n"
    "  z               after FTP fetches, delete the files from the workspace\n"
    "  ftp [BAUD]      open the plain modem window only (first argument)\n"
    "  v               VT100 emulation of the online screen\n"
    "  nolog           do not write the session text to the capture file\n"
    "  irq<N> [BASE]   serial IRQ override and UART base address (0x3E8, 01750, 1000)\n"
    "  com<N>          use COM1 to COM4 for this run\n"
    "  lw<N> | lw N    pause after each line of a text upload (pacing units)\n"
    "  cw<N> | cw N    pause after each character of a text upload\n"
    "  1 ... 9         colour choice when given alone (1 = the alternate colours)\n"
    "  --help          this text\n"
    "  --version       the version\n";

}  // namespace

int cmdline_info(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--", 2) != 0) continue;
    if (strcmp(argv[i], "--version") == 0) {
      printf("orvik %s\n", ORVIK_VERSION);
      return 0;
    }
    if (strcmp(argv[i], "--help") == 0) {
      fputs(kUsage, stdout);
      return 0;
    }
    fprintf(stderr, "orvik: unknown option %s\n%s", argv[i], kUsage);
    return 2;
  }
  return -1;
}
