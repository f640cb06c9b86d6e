// platform/line.h -- what is on the far side of each virtual UART.
//
// A line backend is a table of operations (LineOps) and its own state.  The
// virtual PC (platform/pc.h) opens COMn's backend when the driver installs
// a port on it and closes it at remove; bytes move in blocks between the
// UART's FIFOs and the backend.
//
// Driver port p (0-7) is on line COM(p % 4 + 1) whatever IRQ or base
// address it is given.  Which backend COMn gets, first match wins:
//   1. a binding made by the program or a test before the port is installed:
//        line_bind_fds(n, in_fd, out_fd)  the line is a pair of descriptors
//                                         (pipes, a socket pair: pass the
//                                         same socket twice); the caller
//                                         keeps them open and closes them
//        line_bind_stdio(n)               the same with fds 0 and 1
//        line_bind_peer(n)                an in-process peer (LinePeer) that
//                                         the test reads and feeds directly
//   2. the environment variable ORVIK_COM<n>:
//        "stdio"   fds 0 and 1 (the transfer tool, piping to other programs)
//        "modem"   the built-in modem emulator (platform/line_modem.h)
//        a path    a real serial device in raw mode, with a UUCP lock file
//                  in /var/lock (ORVIK_LOCKDIR overrides the directory)
//   3. otherwise the modem emulator.
// Bindings last until line_unbind(n) or line_reset().  A line that cannot
// be opened (a device in use, a bad ORVIK_COMn) makes com_install() return
// 0 with the reason on the session screen.
//
// Example, the transfer tool on fds 0/1, or a test on a socket pair:
//   line_bind_stdio(1);                  // or line_bind_fds(1, sv[0], sv[0])
//   com_install(0, 8192, 4096);          // port 0 is COM1
//   com_set_flow(kFlowRtsReceive | kFlowCtsTransmit);
//
// Carrier (MSR DCD) on a descriptor line stays on while its input is open;
// CTS and DSR are always on.  Every backend honours RTS: while the driver
// holds RTS low, nothing more is read from the far end.  For lossless input
// at full speed keep receive flow on RTS (kFlowRtsReceive) or drain the ring
// whenever com_rx_ready() says so: the UART only reads from its backend
// when its receive FIFO is empty, and mostly while the program is waiting.
#pragma once
#include <cstdint>
#include <string>

// MSR line bits reported by a backend.
enum : unsigned {
  kLineCts = 0x10,
  kLineDsr = 0x20,
  kLineRi = 0x40,
  kLineDcd = 0x80,
};

// MCR bits handed to a backend.
enum : unsigned {
  kLineDtr = 0x01,
  kLineRts = 0x02,
};

struct LineOps {
  // Up to max bytes from the far end into buf; 0 when none is waiting.
  unsigned (*read)(void* self, uint8_t* buf, unsigned max);
  // Bytes to the far end; returns how many it took (0 while it is busy).
  unsigned (*write)(void* self, const uint8_t* buf, unsigned n);
  void (*control)(void* self, unsigned mcr);                  // DTR, RTS
  void (*format)(void* self, unsigned divisor, unsigned lcr); // LCR bit 6: break
  unsigned (*status)(void* self);                             // MSR bits 4-7
  // Tells clock_idle() which descriptors to wake on (events 0: none).
  void (*watch)(void* self, bool want_in, bool want_out);
  void (*close)(void* self);
};

struct Line {
  const LineOps* ops;
  void* self;
};

// Opens COMn's backend (n 1-8).  1 ok; 0 failed, with the reason in
// line_error(), a line for the user ("COM1: /dev/ttyS0 is in use by process
// 1234").
int line_open(int com, Line* out);
const char* line_error();
void line_set_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The in-process peer: a far end that a test drives by hand.
struct LinePeer {
  std::string to_uart;     // bytes the far end still has to send
  size_t sent = 0;         // how many of to_uart the UART has taken
  std::string from_uart;   // every byte the UART sent
  unsigned lines = kLineCts | kLineDsr | kLineDcd;  // MSR bits it reports
  unsigned mcr = 0;        // DTR/RTS as last set
  unsigned divisor = 0;    // line settings as last set
  unsigned lcr = 0;
  int breaks = 0;          // break conditions started
  unsigned accept = ~0u;   // at most this many bytes taken per write (0: busy)
  void (*on_control)(LinePeer* p) = nullptr;   // called when DTR/RTS change
  // Called when the UART asks for bytes and to_uart has none left: a far end
  // that answers what it was sent adds its answer here.
  void (*on_drained)(LinePeer* p) = nullptr;
  void* context = nullptr;                      // the test's own, for the callbacks
  bool open = false;
};

void line_bind_fds(int com, int in_fd, int out_fd);
void line_bind_stdio(int com);
LinePeer* line_bind_peer(int com);
void line_unbind(int com);
void line_reset();   // every binding dropped, every peer emptied

void line_peer_send(LinePeer* p, const std::string& bytes);

// Backends, for line_open.
int line_open_fds(int in_fd, int out_fd, bool own, Line* out);
int line_open_peer(LinePeer* p, Line* out);
int line_open_tty(const char* path, Line* out);
int line_open_modem(Line* out);
