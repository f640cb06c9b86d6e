// platform/line_fd.cpp -- a line that is a pair of file descriptors: fds 0
// and 1 for the transfer tool, or a socket pair in tests.  Carrier stays on
// until the input reaches its end; output to a closed reader is dropped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/line.h"

namespace {

struct FdLine {
  int in, out;
  bool own;
  bool eof;      // the far end closed its side: carrier off
  bool broken;   // nobody reads our output any more
  int in_flags, out_flags;
};

FdLine* fdl(void* self) { return static_cast<FdLine*>(self); }

unsigned fd_read(void* self, uint8_t* buf, unsigned max) {
  FdLine* f = fdl(self);
  if (f->eof) return 0;
  ssize_t n = read(f->in, buf, max);
  if (n > 0) return unsigned(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  f->eof = true;
  return 0;
}

unsigned fd_write(void* self, const uint8_t* buf, unsigned n) {
  FdLine* f = fdl(self);
  if (f->broken) return n;
  ssize_t k = write(f->out, buf, n);
  if (k >= 0) return unsigned(k);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  f->broken = true;
  return n;
}

void fd_control(void*, unsigned) {}
void fd_format(void*, unsigned, unsigned) {}

unsigned fd_status(void* self) {
  return kLineCts | kLineDsr | (fdl(self)->eof ? 0u : unsigned(kLineDcd));
}

void fd_watch(void* self, bool want_in, bool want_out) {
  FdLine* f = fdl(self);
  short in_ev = (want_in && !f->eof) ? POLLIN : 0;
  short out_ev = (want_out && !f->broken) ? POLLOUT : 0;
  if (f->in == f->out) {
    clock_watch(f->in, short(in_ev | out_ev));
  } else {
    clock_watch(f->in, in_ev);
    clock_watch(f->out, out_ev);
  }
}

void fd_close(void* self) {
  FdLine* f = fdl(self);
  clock_watch(f->in, 0);
  clock_watch(f->out, 0);
  fcntl(f->in, F_SETFL, f->in_flags);
  if (f->out != f->in) fcntl(f->out, F_SETFL, f->out_flags);
  if (f->own) {
    close(f->in);
    if (f->out != f->in) close(f->out);
  }
  delete f;
}

const LineOps kFdOps = {fd_read, fd_write, fd_control, fd_format, fd_status, fd_watch, fd_close};

}  // namespace

int line_open_fds(int in_fd, int out_fd, bool own, Line* out) {
  int in_flags = fcntl(in_fd, F_GETFL);
  int out_flags = fcntl(out_fd, F_GETFL);
  if (in_flags < 0 || out_flags < 0) {
    line_set_error("The line's descriptors %d and %d are not open", in_fd, out_fd);
    return 0;
  }
  signal(SIGPIPE, SIG_IGN);  // a vanished reader shows as EPIPE, not as a signal
  fcntl(in_fd, F_SETFL, in_flags | O_NONBLOCK);
  fcntl(out_fd, F_SETFL, out_flags | O_NONBLOCK);
  *out = Line{&kFdOps, new FdLine{in_fd, out_fd, own, false, false, in_flags, out_flags}};
  return 1;
}
