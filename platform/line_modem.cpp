// platform/line_modem.cpp -- the modem emulator as a line backend: dialing
// over TCP, the online data path, the escape, DTR and carrier.
#include "platform/line_modem.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libtelnet.h>
}

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/line.h"

namespace {

constexpr uint8_t kIac = 255;
constexpr size_t kSockOutMax = 65536;   // DTE bytes wait while this much is unsent

// We let the far end echo and both sides suppress go-ahead; binary both ways
// so 8-bit transfers pass.
constexpr telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

Modem* mdm(void* self) { return static_cast<Modem*>(self); }

uint64_t guard_ms(const Modem* m) { return uint64_t(m->s[12]) * 20; }

void telnet_event(telnet_t*, telnet_event_t* ev, void* user) {
  Modem* m = static_cast<Modem*>(user);
  if (ev->type == TELNET_EV_DATA) {
    modem_to_dte(m, ev->data.buffer, ev->data.size);
  } else if (ev->type == TELNET_EV_SEND) {
    m->sock_out.append(ev->data.buffer, ev->data.size);
  }
}

void drop_connection(Modem* m) {
  if (m->telnet) telnet_free(m->telnet);
  m->telnet = nullptr;
  if (m->sock >= 0) {
    clock_watch(m->sock, 0);
    close(m->sock);
  }
  m->sock = -1;
  m->sock_out.clear();
  m->mode = ModemMode::command;
  m->plus_count = 0;
}

void carrier_lost(Modem* m) {
  drop_connection(m);
  modem_result(m, kNoCarrier);
}

void flush_sock_out(Modem* m) {
  if (m->sock < 0 || m->sock_out.empty()) return;
  ssize_t n = send(m->sock, m->sock_out.data(), m->sock_out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n > 0) {
    m->sock_out.erase(0, size_t(n));
  } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    carrier_lost(m);
  }
}

// "host:port", or a number from the phone book.
bool resolve_target(const char* where, char* host, size_t hsize, char* port, size_t psize) {
  char target[256];
  snprintf(target, sizeof target, "%s", where);
  const char* colon = strrchr(target, ':');
  if (!colon) {
    char digits[64];
    size_t nd = 0;
    for (const char* p = target; *p && nd + 1 < sizeof digits; p++) {
      if (isdigit(uint8_t(*p))) digits[nd++] = *p;
    }
    digits[nd] = '\0';
    const char* book = getenv("ORVIK_PHONEBOOK");
    FILE* f = book && nd > 0 ? dos_fopen(book, "r") : nullptr;
    if (!f) return false;
    char line[300];
    bool found = false;
    while (!found && fgets(line, sizeof line, f)) {
      char number[128], addr[256];
      if (sscanf(line, "%127s %255s", number, addr) != 2) continue;
      char nd2[64];
      size_t k = 0;
      for (const char* p = number; *p && k + 1 < sizeof nd2; p++) {
        if (isdigit(uint8_t(*p))) nd2[k++] = *p;
      }
      nd2[k] = '\0';
      if (strcmp(nd2, digits) == 0) {
        snprintf(target, sizeof target, "%s", addr);
        found = true;
      }
    }
    fclose(f);
    colon = found ? strrchr(target, ':') : nullptr;
    if (!colon) return false;
  }
  snprintf(host, hsize, "%.*s", int(colon - target), target);
  snprintf(port, psize, "%s", colon + 1);
  return host[0] != '\0' && port[0] != '\0';
}

void connected(Modem* m, bool new_call) {
  m->mode = ModemMode::online;
  if (new_call) m->first_data = true;
  m->last_dte_ms = clock_ms();
  m->plus_count = 0;
  modem_result(m, kConnect);
}

void check_dial(Modem* m) {
  pollfd pfd{m->sock, POLLOUT, 0};
  if (poll(&pfd, 1, 0) > 0) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(m->sock, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0) {
      connected(m, true);
      return;
    }
    drop_connection(m);
    modem_result(m, err == ECONNREFUSED ? kBusy : kNoCarrier);
    return;
  }
  if (clock_ms() >= m->dial_deadline) {
    drop_connection(m);
    modem_result(m, kNoAnswer);
  }
}

// The three escape characters stand when the guard time has passed after
// them with nothing else sent.
void check_escape(Modem* m) {
  if (m->plus_count == 3 && clock_ms() - m->plus_ms >= guard_ms(m)) {
    m->plus_count = 0;
    m->mode = ModemMode::escaped;
    modem_result(m, kOk);
  }
}

unsigned from_far_end(Modem* m, uint8_t* buf, unsigned max) {
  ssize_t n = recv(m->sock, buf, max, MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    carrier_lost(m);
    return 0;
  }
  if (n < 0) return 0;
  if (m->first_data) {
    m->first_data = false;
    if (buf[0] == kIac) m->telnet = telnet_init(kTelopts, telnet_event, 0, m);
  }
  if (!m->telnet) return unsigned(n);
  telnet_recv(m->telnet, reinterpret_cast<const char*>(buf), size_t(n));
  flush_sock_out(m);
  return 0;
}

unsigned take_out(Modem* m, uint8_t* buf, unsigned max) {
  unsigned n = std::min(max, m->out_len - m->out_pos);
  memcpy(buf, m->out + m->out_pos, n);
  m->out_pos += n;
  return n;
}

unsigned modem_read(void* self, uint8_t* buf, unsigned max) {
  Modem* m = mdm(self);
  if (m->mode == ModemMode::dialing) check_dial(m);
  if (m->mode == ModemMode::online) {
    check_escape(m);
    flush_sock_out(m);
  }
  if (m->out_pos < m->out_len) return take_out(m, buf, max);
  if (m->mode != ModemMode::online) return 0;
  unsigned n = from_far_end(m, buf, max);
  if (n > 0) return n;
  return take_out(m, buf, max);
}

unsigned online_write(Modem* m, const uint8_t* buf, unsigned n) {
  if (m->sock_out.size() >= kSockOutMax) {
    flush_sock_out(m);
    if (m->sock_out.size() >= kSockOutMax) return 0;
  }
  uint64_t now = clock_ms();
  uint64_t guard = guard_ms(m);
  // Any byte but the escape character sets the count back to 0, so only
  // the run of escape characters that ends the block needs looking at.
  unsigned start = n;
  if (m->s[2] < 128) {
    while (start > 0 && buf[start - 1] == m->s[2]) start--;
  }
  if (start > 0) {
    m->plus_count = 0;
    m->last_dte_ms = now;
  }
  for (unsigned i = start; i < n; i++) {
    bool esc = buf[i] == m->s[2] && m->s[2] < 128;
    if (esc && m->plus_count == 0 && now - m->last_dte_ms >= guard) {
      m->plus_count = 1;
    } else if (esc && m->plus_count > 0 && m->plus_count < 3 && now - m->plus_ms < guard) {
      m->plus_count++;
    } else {
      m->plus_count = 0;
    }
    if (m->plus_count > 0) m->plus_ms = now;
    m->last_dte_ms = now;
  }
  if (m->telnet) {
    telnet_send(m->telnet, reinterpret_cast<const char*>(buf), n);
    flush_sock_out(m);
    return n;
  }
  if (m->sock_out.empty()) {
    ssize_t k = send(m->sock, buf, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (k == ssize_t(n)) return n;
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      carrier_lost(m);
      return n;
    }
    if (k < 0) k = 0;
    m->sock_out.append(reinterpret_cast<const char*>(buf) + k, n - size_t(k));
    return n;
  }
  m->sock_out.append(reinterpret_cast<const char*>(buf), n);
  flush_sock_out(m);
  return n;
}

unsigned modem_write(void* self, const uint8_t* buf, unsigned n) {
  Modem* m = mdm(self);
  switch (m->mode) {
    case ModemMode::online:
      return online_write(m, buf, n);
    case ModemMode::dialing:  // a key pressed while dialing abandons the call
      drop_connection(m);
      modem_result(m, kNoCarrier);
      return 1;
    default:
      // Command input waits while the answers have no room.
      for (unsigned i = 0; i < n; i++) {
        if (m->out_len - m->out_pos > kModemOut - 512) return i;
        modem_command_input(m, buf[i]);
      }
      return n;
  }
}

void modem_control(void* self, unsigned mcr) {
  Modem* m = mdm(self);
  bool dtr = mcr & kLineDtr;
  bool dropped = m->dtr && !dtr;
  m->dtr = dtr;
  if (!dropped || m->amp_d == 0) return;
  bool in_call = m->mode != ModemMode::command;
  if (m->amp_d == 1) {
    if (m->mode == ModemMode::online) {
      m->mode = ModemMode::escaped;
      modem_result(m, kOk);
    }
    return;
  }
  drop_connection(m);
  if (m->amp_d == 3) modem_factory(m);
  if (in_call) modem_result(m, kNoCarrier);
}

void modem_format(void* self, unsigned divisor, unsigned) {
  mdm(self)->rate = divisor == 0 ? 115200 : 115200 / divisor;
}

unsigned modem_status(void* self) {
  Modem* m = mdm(self);
  bool carrier = m->mode == ModemMode::online || m->mode == ModemMode::escaped;
  return kLineCts | kLineDsr | ((carrier || m->amp_c == 0) ? unsigned(kLineDcd) : 0u);
}

void modem_watch(void* self, bool want_in, bool want_out) {
  Modem* m = mdm(self);
  if (m->sock < 0) return;
  short ev = 0;
  if (m->mode == ModemMode::dialing || !m->sock_out.empty()) ev |= POLLOUT;
  if (m->mode == ModemMode::online && want_in) ev |= POLLIN;
  (void)want_out;
  clock_watch(m->sock, ev);
}

void modem_close(void* self) {
  Modem* m = mdm(self);
  drop_connection(m);
  delete m;
}

const LineOps kModemOps = {modem_read, modem_write, modem_control, modem_format,
                           modem_status, modem_watch, modem_close};

}  // namespace

void modem_dial(Modem* m, const char* where) {
  while (*where == ' ' || *where == 'T' || *where == 't' || *where == 'P' || *where == 'p') where++;
  char host[256], port[32];
  if (!resolve_target(where, host, sizeof host, port, sizeof port)) {
    modem_result(m, kNoCarrier);
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* ai = nullptr;
  if (getaddrinfo(host, port, &hints, &ai) != 0 || !ai) {
    modem_result(m, kNoCarrier);
    return;
  }
  drop_connection(m);
  int fd = socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int rc = fd < 0 ? -1 : connect(fd, ai->ai_addr, ai->ai_addrlen);
  int err = errno;
  freeaddrinfo(ai);
  if (fd < 0 || (rc < 0 && err != EINPROGRESS)) {
    if (fd >= 0) close(fd);
    modem_result(m, err == ECONNREFUSED ? kBusy : kNoCarrier);
    return;
  }
  m->sock = fd;
  m->mode = ModemMode::dialing;
  m->dial_deadline = clock_ms() + uint64_t(m->s[7]) * 1000;
  if (rc == 0) connected(m, true);
}

void modem_hang_up(Modem* m) { drop_connection(m); }

void modem_resume(Modem* m) {
  if (m->sock < 0) {
    modem_result(m, kNoCarrier);
    return;
  }
  connected(m, false);
}

int line_open_modem(Line* out) {
  Modem* m = new Modem{};
  m->sock = -1;
  m->mode = ModemMode::command;
  m->rate = 9600;
  modem_factory(m);
  *out = Line{&kModemOps, m};
  return 1;
}
