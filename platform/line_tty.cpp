// platform/line_tty.cpp -- a real serial device: raw mode, the line
// settings from the UART registers, modem-control lines, break, and the
// UUCP lock file (LCK..name in /var/lock, or $ORVIK_LOCKDIR) that other
// serial programs honour.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/line.h"

namespace {

struct Speed {
  unsigned baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};

struct TtyLine {
  int fd;
  bool hung;            // the device reported a hang-up or an error
  bool lines_known;     // TIOCMGET works (not on a pty)
  bool have_saved;
  bool in_break;
  termios saved;
  char lock[300];       // the lock file we made, "" when none
};

TtyLine* tty(void* self) { return static_cast<TtyLine*>(self); }

// --- the lock file ---

// The pid in a lock file: ten ASCII digits (the usual form) or a binary int.
long lock_owner(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[32] = {};
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  if (n == sizeof(int) && (buf[0] < ' ' || buf[3] < ' ')) {
    int pid;
    memcpy(&pid, buf, sizeof pid);
    return pid;
  }
  return strtol(buf, nullptr, 10);
}

bool process_alive(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// 1 taken (or no lock directory to take it in), 0 the device is someone
// else's.
int lock_take(const char* device, char* lock, size_t size) {
  lock[0] = '\0';
  const char* dir = getenv("ORVIK_LOCKDIR");
  if (!dir || !*dir) dir = "/var/lock";
  const char* name = strncmp(device, "/dev/", 5) == 0 ? device + 5 : strrchr(device, '/');
  if (name && *name == '/') name++;
  if (!name || !*name) name = device;
  char path[300];
  int n = snprintf(path, sizeof path, "%s/LCK..", dir);
  for (const char* p = name; *p && n + 1 < int(sizeof path); p++) path[n++] = *p == '/' ? '_' : *p;
  path[n] = '\0';
  for (int attempt = 0; attempt < 2; attempt++) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char pid[16];
      int len = snprintf(pid, sizeof pid, "%10ld\n", long(getpid()));
      ssize_t w = write(fd, pid, size_t(len));
      close(fd);
      if (w == len) snprintf(lock, size, "%s", path);
      return 1;
    }
    if (errno != EEXIST) return 1;   // no usable lock directory: go without
    long owner = lock_owner(path);
    if (process_alive(owner) && owner != long(getpid())) {
      line_set_error("%s is in use by process %ld (lock file %s)", device, owner, path);
      return 0;
    }
    unlink(path);   // stale: its process is gone
  }
  return 1;
}

void lock_release(char* lock) {
  if (lock[0] && lock_owner(lock) == long(getpid())) unlink(lock);
  lock[0] = '\0';
}

// --- the backend ---

unsigned tty_read(void* self, uint8_t* buf, unsigned max) {
  TtyLine* t = tty(self);
  if (t->hung) return 0;
  ssize_t n = read(t->fd, buf, max);
  if (n > 0) return unsigned(n);
  // In raw mode with VMIN 0 a read with nothing waiting returns 0; a
  // device that has gone away answers EIO.
  if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  t->hung = true;
  clock_watch(t->fd, 0);
  return 0;
}

unsigned tty_write(void* self, const uint8_t* buf, unsigned n) {
  TtyLine* t = tty(self);
  if (t->hung) return n;
  ssize_t k = write(t->fd, buf, n);
  if (k >= 0) return unsigned(k);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  t->hung = true;
  return n;
}

void tty_control(void* self, unsigned mcr) {
  TtyLine* t = tty(self);
  int on = ((mcr & kLineDtr) ? TIOCM_DTR : 0) | ((mcr & kLineRts) ? TIOCM_RTS : 0);
  int off = (TIOCM_DTR | TIOCM_RTS) & ~on;
  if (on) ioctl(t->fd, TIOCMBIS, &on);
  if (off) ioctl(t->fd, TIOCMBIC, &off);
}

void tty_format(void* self, unsigned divisor, unsigned lcr) {
  TtyLine* t = tty(self);
  termios tio;
  if (tcgetattr(t->fd, &tio) != 0) return;
  unsigned baud = divisor == 0 ? 115200 : 115200 / divisor;
  speed_t code = B115200;
  for (const Speed& s : kSpeeds) {
    if (s.baud <= baud) code = s.code;
  }
  cfsetispeed(&tio, code);
  cfsetospeed(&tio, code);
  tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  tio.c_cflag |= kSizes[lcr & 0x03];
  if (lcr & 0x04) tio.c_cflag |= CSTOPB;
  if (lcr & 0x08) {
    tio.c_cflag |= PARENB;
    if (!(lcr & 0x10)) tio.c_cflag |= PARODD;          // odd, or mark when stuck
    if (lcr & 0x20) tio.c_cflag |= CMSPAR;
  }
  tcsetattr(t->fd, TCSANOW, &tio);
  bool want = lcr & 0x40;
  if (want && !t->in_break) {
    if (ioctl(t->fd, TIOCSBRK) != 0) tcsendbreak(t->fd, 0);
  } else if (!want && t->in_break) {
    ioctl(t->fd, TIOCCBRK);
  }
  t->in_break = want;
}

unsigned tty_status(void* self) {
  TtyLine* t = tty(self);
  int m = 0;
  if (t->lines_known && ioctl(t->fd, TIOCMGET, &m) == 0) {
    return ((m & TIOCM_CTS) ? kLineCts : 0u) | ((m & TIOCM_DSR) ? kLineDsr : 0u) |
           ((m & TIOCM_RNG) ? kLineRi : 0u) | ((m & TIOCM_CAR) ? kLineDcd : 0u);
  }
  return kLineCts | kLineDsr | (t->hung ? 0u : unsigned(kLineDcd));
}

void tty_watch(void* self, bool want_in, bool want_out) {
  TtyLine* t = tty(self);
  if (t->hung) return;
  clock_watch(t->fd, short((want_in ? POLLIN : 0) | (want_out ? POLLOUT : 0)));
}

void tty_close(void* self) {
  TtyLine* t = tty(self);
  clock_watch(t->fd, 0);
  if (t->have_saved) tcsetattr(t->fd, TCSANOW, &t->saved);
  close(t->fd);
  lock_release(t->lock);
  delete t;
}

const LineOps kTtyOps = {tty_read, tty_write, tty_control, tty_format,
                         tty_status, tty_watch, tty_close};

}  // namespace

int line_open_tty(const char* path, Line* out) {
  TtyLine* t = new TtyLine{};
  if (!lock_take(path, t->lock, sizeof t->lock)) {
    delete t;
    return 0;
  }
  t->fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t->fd < 0) {
    line_set_error("Cannot open %s: %s", path, strerror(errno));
    lock_release(t->lock);
    delete t;
    return 0;
  }
  if (!isatty(t->fd)) {
    line_set_error("%s is not a serial device", path);
    close(t->fd);
    lock_release(t->lock);
    delete t;
    return 0;
  }
  t->have_saved = tcgetattr(t->fd, &t->saved) == 0;
  termios tio = t->saved;
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~tcflag_t(CRTSCTS);
  tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  tcsetattr(t->fd, TCSANOW, &tio);
  int m;
  t->lines_known = ioctl(t->fd, TIOCMGET, &m) == 0;
  signal(SIGPIPE, SIG_IGN);
  *out = Line{&kTtyOps, t};
  return 1;
}
