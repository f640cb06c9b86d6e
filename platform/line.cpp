// platform/line.cpp -- which backend each COM line gets, and the bindings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/line.h"

namespace {

constexpr int kComLines = 8;

enum class Bound { none, fds, peer };

struct Binding {
  Bound kind = Bound::none;
  int in_fd = -1;
  int out_fd = -1;
  LinePeer peer;
};

struct LineState {
  Binding bind[kComLines + 1];
  char error[256] = "";
};

LineState ls;

bool valid(int com) { return com >= 1 && com <= kComLines; }

}  // namespace

namespace {

int open_backend(int com, Line* out);

}  // namespace

// Failures name the line they happened on.
int line_open(int com, Line* out) {
  ls.error[0] = '\0';
  if (open_backend(com, out)) return 1;
  if (strncmp(ls.error, "COM", 3) != 0) {
    char reason[sizeof ls.error];
    snprintf(reason, sizeof reason, "%s", ls.error);
    line_set_error("COM%d: %s", com, reason);
  }
  return 0;
}

namespace {

int open_backend(int com, Line* out) {
  if (!valid(com)) {
    line_set_error("COM%d: there is no such line", com);
    return 0;
  }
  Binding& b = ls.bind[com];
  if (b.kind == Bound::fds) return line_open_fds(b.in_fd, b.out_fd, false, out);
  if (b.kind == Bound::peer) return line_open_peer(&b.peer, out);
  char name[16];
  snprintf(name, sizeof name, "ORVIK_COM%d", com);
  const char* v = getenv(name);
  if (v == nullptr || *v == '\0' || strcmp(v, "modem") == 0) return line_open_modem(out);
  if (strcmp(v, "stdio") == 0) return line_open_fds(0, 1, false, out);
  if (v[0] == '/') return line_open_tty(v, out);
  line_set_error("COM%d: %s=\"%.64s\" is neither a device path, \"modem\" nor \"stdio\"", com,
                 name, v);
  return 0;
}

}  // namespace

const char* line_error() { return ls.error; }

void line_set_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(ls.error, sizeof ls.error, fmt, ap);
  va_end(ap);
}

void line_bind_fds(int com, int in_fd, int out_fd) {
  if (!valid(com)) return;
  ls.bind[com].kind = Bound::fds;
  ls.bind[com].in_fd = in_fd;
  ls.bind[com].out_fd = out_fd;
}

void line_bind_stdio(int com) { line_bind_fds(com, 0, 1); }

LinePeer* line_bind_peer(int com) {
  if (!valid(com)) return nullptr;
  ls.bind[com].kind = Bound::peer;
  ls.bind[com].peer = LinePeer{};
  return &ls.bind[com].peer;
}

void line_unbind(int com) {
  if (valid(com)) ls.bind[com] = Binding{};
}

void line_reset() {
  for (Binding& b : ls.bind) b = Binding{};
  ls.error[0] = '\0';
}

void line_peer_send(LinePeer* p, const std::string& bytes) { p->to_uart += bytes; }
