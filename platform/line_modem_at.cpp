// platform/line_modem_at.cpp -- the modem emulator's command interpreter and
// result codes.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/line_modem.h"

namespace {

struct ResultText {
  ModemResult code;
  const char* text;
};

constexpr ResultText kResults[] = {
    {kOk, "OK"},           {kConnect, "CONNECT"},         {kRing, "RING"},
    {kNoCarrier, "NO CARRIER"}, {kError, "ERROR"},        {kNoDialtone, "NO DIALTONE"},
    {kBusy, "BUSY"},       {kNoAnswer, "NO ANSWER"},
};

// Numeric CONNECT codes for the common rates.
struct RateCode {
  unsigned rate;
  int code;
};
constexpr RateCode kRateCodes[] = {{1200, 5},   {2400, 10},  {4800, 11},  {9600, 12},
                                   {14400, 15}, {19200, 16}, {38400, 17}, {57600, 18},
                                   {115200, 19}};

// Factory S-registers: S2 escape character, S3 CR, S4 LF, S5 backspace,
// S7 seconds to wait for carrier, S12 guard time in fiftieths.
struct SReg {
  int reg;
  uint8_t value;
};
constexpr SReg kFactoryS[] = {{2, '+'}, {3, 13}, {4, 10}, {5, 8}, {6, 2}, {7, 50}, {12, 50}};

// Commands that a modem of this kind accepts without any effect here.
constexpr const char kIgnoredBasic[] = "BLMNPTWXY";
constexpr const char kIgnoredAmp[] = "BFGKQSVWY";

long number_at(const char*& p) {
  long v = 0;
  while (isdigit(uint8_t(*p))) v = v * 10 + (*p++ - '0');
  return v;
}

bool execute(Modem* m, const char* p) {
  while (*p) {
    char c = char(toupper(uint8_t(*p++)));
    if (c == ' ') continue;
    if (c == 'D') {
      modem_dial(m, p);
      return false;   // the dial answers for itself
    }
    if (c == '&') {
      char a = char(toupper(uint8_t(*p++)));
      long n = number_at(p);
      if (a == 'C' && n <= 1) {
        m->amp_c = int(n);
      } else if (a == 'D' && n <= 3) {
        m->amp_d = int(n);
      } else if (a == 'F') {
        modem_factory(m);
      } else if (a == '\0' || !strchr(kIgnoredAmp, a)) {
        return modem_result(m, kError), false;
      }
      continue;
    }
    if (c == 'S') {
      long reg = number_at(p);
      if (reg >= kModemSRegs) return modem_result(m, kError), false;
      if (*p == '=') {
        p++;
        long v = number_at(p);
        if (v > 255) return modem_result(m, kError), false;
        m->s[reg] = uint8_t(v);
      } else if (*p == '?') {
        p++;
        char buf[16];
        int n = snprintf(buf, sizeof buf, "\r\n%03u\r\n", m->s[reg]);
        modem_to_dte(m, buf, size_t(n));
      }
      continue;
    }
    long n = number_at(p);
    switch (c) {
      case 'E': m->echo = n != 0; break;
      case 'V': m->verbose = n != 0; break;
      case 'Q': m->quiet = n != 0; break;
      case 'Z': modem_hang_up(m); modem_factory(m); break;
      case 'H': if (n == 0) modem_hang_up(m); break;
      case 'O': modem_resume(m); return false;
      case 'A': return modem_result(m, kNoCarrier), false;
      case 'I': modem_to_dte(m, "\r\nORVIK LINE MODEM\r\n", 20); break;
      default:
        if (!strchr(kIgnoredBasic, c)) return modem_result(m, kError), false;
    }
  }
  return true;
}

void run_line(Modem* m) {
  m->line[m->line_len] = '\0';
  const char* p = m->line;
  if ((p[0] == 'A' || p[0] == 'a') && p[1] == '/') {
    p = m->last_line;
  } else {
    while (*p && !((p[0] == 'A' || p[0] == 'a') && (p[1] == 'T' || p[1] == 't'))) p++;
    if (!*p) return;   // no AT on the line: a modem ignores it
    p += 2;
    snprintf(m->last_line, sizeof m->last_line, "%s", p);
  }
  if (execute(m, p)) modem_result(m, kOk);
}

}  // namespace

void modem_factory(Modem* m) {
  m->echo = true;
  m->verbose = true;
  m->quiet = false;
  m->amp_c = 1;
  m->amp_d = 2;
  memset(m->s, 0, sizeof m->s);
  for (const SReg& r : kFactoryS) m->s[r.reg] = r.value;
}

void modem_to_dte(Modem* m, const char* text, size_t n) {
  if (m->out_pos == m->out_len) m->out_pos = m->out_len = 0;
  if (m->out_len + n > kModemOut) {
    memmove(m->out, m->out + m->out_pos, m->out_len - m->out_pos);
    m->out_len -= m->out_pos;
    m->out_pos = 0;
  }
  n = std::min<size_t>(n, kModemOut - m->out_len);
  memcpy(m->out + m->out_len, text, n);
  m->out_len += unsigned(n);
}

void modem_result(Modem* m, ModemResult r) {
  if (m->quiet) return;
  char buf[48];
  int n;
  if (m->verbose) {
    const char* text = "ERROR";
    for (const ResultText& t : kResults) {
      if (t.code == r) text = t.text;
    }
    if (r == kConnect) {
      n = snprintf(buf, sizeof buf, "\r\nCONNECT %u\r\n", m->rate);
    } else {
      n = snprintf(buf, sizeof buf, "\r\n%s\r\n", text);
    }
  } else {
    int code = int(r);
    if (r == kConnect) {
      for (const RateCode& rc : kRateCodes) {
        if (rc.rate == m->rate) code = rc.code;
      }
    }
    n = snprintf(buf, sizeof buf, "%d\r", code);
  }
  modem_to_dte(m, buf, size_t(n));
}

void modem_command_input(Modem* m, uint8_t b) {
  if (m->echo) modem_to_dte(m, reinterpret_cast<const char*>(&b), 1);
  if (b == m->s[3]) {
    run_line(m);
    m->line_len = 0;
  } else if (b == m->s[5]) {
    if (m->line_len > 0) m->line_len--;
  } else if (b != m->s[4] && m->line_len + 1 < sizeof m->line) {
    m->line[m->line_len++] = char(b);
  }
}
