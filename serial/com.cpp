// serial/com.cpp -- port records, install and remove, the byte operations.
// The interrupt handler and the transmitter are in com_isr.cpp.
#include "serial/com.h"

#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "platform/cleanup.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com_port.h"
#include "serial/timer.h"

ComState com;

namespace {

struct PortDefault {
  uint8_t vector;
  uint16_t pic_mask_port, pic_cmd_port;
  uint8_t enable_mask, irq_line;
  uint16_t base;
};

// COM1 to COM4; ports 4-7 repeat the rows of 0-3.
constexpr PortDefault kComTable[4] = {
    {0x0C, 0x21, 0x20, 0xEF, 4, 0x3F8},
    {0x0B, 0x21, 0x20, 0xF7, 3, 0x2F8},
    {0x0C, 0x21, 0x20, 0xEF, 4, 0x3E8},
    {0x0B, 0x21, 0x20, 0xF7, 3, 0x2E8},
};
constexpr const char* kComNames[4] = {"COM1", "COM2", "COM3", "COM4"};
static_assert(sizeof kComTable / sizeof kComTable[0] == sizeof kComNames / sizeof kComNames[0]);

constexpr unsigned kMaxRing = 0xFFFF;
constexpr unsigned kDefaultXoffTenths = 100;
constexpr unsigned kDefaultCarrierMask = 0x80;

[[noreturn]] void fatal(const char* text) { cleanup_fatal(3, text); }

void apply_row(ComPort& p, const PortDefault& d) {
  p.vector = d.vector;
  p.pic_mask_port = d.pic_mask_port;
  p.pic_cmd_port = d.pic_cmd_port;
  p.enable_mask = d.enable_mask;
  p.irq_line = d.irq_line;
}

void set_base(ComPort& p, uint16_t base) {
  p.base = base;
  p.ier = uint16_t(base + 1);
  p.iir = uint16_t(base + 2);
  p.lcr = uint16_t(base + 3);
  p.mcr = uint16_t(base + 4);
  p.lsr = uint16_t(base + 5);
  p.msr = uint16_t(base + 6);
}

void set_defaults(ComPort& p, int number) {
  p = ComPort{};
  p.number = uint8_t(number);
  apply_row(p, kComTable[number % 4]);
  set_base(p, kComTable[number % 4].base);
}

// Each record's XOFF time-out routine names its own record.
template <int N>
void resume_entry() {
  com_xoff_expired(&com.ports[N]);
}
constexpr TimerRoutine kResume[kComPorts] = {resume_entry<0>, resume_entry<1>, resume_entry<2>,
                                             resume_entry<3>, resume_entry<4>, resume_entry<5>,
                                             resume_entry<6>, resume_entry<7>};

void first_use() {
  if (com.timers_ready) return;
  com.timers_ready = true;
  for (int i = 0; i < kComPorts; i++) {
    ComPort& p = com.ports[i];
    p.resume = kResume[i];
    p.xoff_timer = timer_alloc();
    timer_set_callback(p.xoff_timer, p.resume);
  }
}

bool valid_port(int port) { return port >= 0 && port < kComPorts; }

int full_irq(const ComPort& p) { return p.irq_line + (p.pic_mask_port == 0xA1 ? 8 : 0); }

// The line behind a port is chosen by its number (port 0 and 4 are COM1
// ...): moving a port's IRQ or base address re-wires the virtual card, it
// does not move the port to another line.
int com_line_of(const ComPort& p) { return p.number % 4 + 1; }

void ring_init(ComRing& r, uint8_t* buf, unsigned size) {
  r.buf = buf;
  r.head = r.tail = 0;
  r.size = size;
  r.count = 0;
  r.low = size / 2;
  r.high = (size / 2 + size) / 2;
}

ComPort* current() {
  if (com.current < 0) fatal("\r\nAttempted operation without a current port\r\n");
  return &com.ports[com.current];
}

[[noreturn, gnu::cold, gnu::noinline]] void no_installed_port() {
  fatal("\r\nAttempted operation without a current port\r\n");
}

// The byte operations work on the rings, which exist only while the port
// is installed.
inline ComPort* current_installed() {
  ComPort* p = com.live;
  if (__builtin_expect(p == nullptr, 0)) no_installed_port();
  return p;
}

// The slow ends of com_get and com_put, kept out of their fast paths.
[[gnu::noinline]] void wait_rx(ComPort* p) {
  while (p->rx.count == 0) pc_idle();
}

[[gnu::noinline]] void wait_tx_room(ComPort* p) {
  ComRing& r = p->tx;
  for (;;) {
    unsigned next = r.head + 1 == r.size ? 0 : r.head + 1;
    if (next != r.tail) break;
    pc_idle();
  }
}

// Output may go straight into the UART's FIFO, past the ring: nothing is
// queued, nothing holds output (CTS as the modem-status interrupt last
// reported it), and THRE says the FIFO has room.  Interrupts off.
inline bool fifo_open(ComPort* p) {
  if (p->tx.count != 0 || (p->state & (kHeldByXoff | kXonWanted | kXoffWanted | kBreakActive)) ||
      !((p->last_msr | 0x80) & p->tx_mask))
    return false;
  uint8_t lsr = pc_inb(p->lsr);
  if (lsr & 0x1C) p->errors |= lsr & 0x1C;
  return (lsr & 0x20) != 0;
}

// Parses the hexadecimal form of com_set_address: blanks, then 0-9 A-F up
// to the end, at most 16 bits.  -1 when the text is not such a number.
long parse_base(const char* text) {
  while (*text == ' ') text++;
  if (*text == '\0') return -1;
  long v = 0;
  for (; *text; text++) {
    int d;
    if (*text >= '0' && *text <= '9') {
      d = *text - '0';
    } else if (*text >= 'A' && *text <= 'F') {
      d = *text - 'A' + 10;
    } else {
      return -1;
    }
    v = v * 16 + d;
    if (v > 0xFFFF) return -1;
  }
  return v;
}

}  // namespace

void com_set_irq(int port, int irq) {
  first_use();
  if (!valid_port(port) || irq < 0 || irq > 15) return;
  ComPort& p = com.ports[port];
  if (p.install & kInstalled) fatal("\r\nPort already installed\r\n");
  bool second = irq >= 8;
  p.vector = uint8_t(second ? 0x70 + irq - 8 : 0x08 + irq);
  p.pic_mask_port = second ? 0xA1 : 0x21;
  p.pic_cmd_port = second ? 0xA0 : 0x20;
  p.irq_line = uint8_t(irq & 7);
  p.enable_mask = uint8_t(~(1u << p.irq_line));
}

void com_set_address(int port, const char* text) {
  first_use();
  if (!valid_port(port)) return;
  ComPort& p = com.ports[port];
  if (p.install & kInstalled) fatal("\r\nPort already installed\r\n");
  for (int i = 0; i < 4; i++) {
    if (strcmp(text, kComNames[i]) == 0) {
      apply_row(p, kComTable[i]);
      set_base(p, kComTable[i].base);
      return;
    }
  }
  long base = parse_base(text);
  if (base < 0) fatal("\r\nInvalid port assignment\r\n");
  set_base(p, uint16_t(base));
}

int com_install(int port, unsigned rx_size, unsigned tx_size) {
  first_use();
  if (!valid_port(port)) return 0;
  ComPort& p = com.ports[port];
  if (p.install & kInstalled) fatal("\r\nPort already installed\r\n");
  com.current = port;
  com.live = nullptr;

  // Share the vector with the last-installed port on it, or take it.
  ComPort* shared = nullptr;
  for (ComPort& q : com.ports) {
    if ((q.install & kInstalled) && (q.install & kRingMarker) && q.vector == p.vector) shared = &q;
  }
  p.install = 0;
  if (!shared) {
    p.install |= kVectorOwner | kRingMarker;
    p.saved_vector = pc_get_vector(p.vector);
    p.next = p.prev = &p;
    uint8_t mask = pc_inb(p.pic_mask_port);
    if (!(mask & uint8_t(~p.enable_mask))) {
      p.install |= kIrqWasEnabled;
      pc_outb(p.pic_mask_port, uint8_t(mask | uint8_t(~p.enable_mask)));
    }
    pc_set_vector(p.vector, com_entries[port]);
  }

  uint8_t* rx = rx_size >= 2 && rx_size <= kMaxRing ? static_cast<uint8_t*>(malloc(rx_size)) : nullptr;
  uint8_t* tx = rx && tx_size >= 2 && tx_size <= kMaxRing ? static_cast<uint8_t*>(malloc(tx_size)) : nullptr;
  bool attached = tx && pc_uart_attach(p.base, full_irq(p), com_line_of(p));
  if (!attached) {
    free(rx);
    free(tx);
    if (!shared) {
      pc_set_vector(p.vector, p.saved_vector);
      if (p.install & kIrqWasEnabled) {
        pc_outb(p.pic_mask_port, uint8_t(pc_inb(p.pic_mask_port) & p.enable_mask));
      }
    }
    p.install = 0;
    p.next = p.prev = nullptr;
    if (tx) notify_sessionf("\r\n%s\r\n", line_error());
    return 0;
  }

  ring_init(p.rx, rx, rx_size);
  ring_init(p.tx, tx, tx_size);
  p.mode = 0;
  p.state = 0;
  p.tx_mask = 0xFF;

  // Keep the UART's settings for com_remove.
  p.saved_lcr = pc_inb(p.lcr);
  pc_outb(p.lcr, uint8_t(p.saved_lcr | 0x80));
  p.saved_dll = pc_inb(p.base);
  p.saved_dlm = pc_inb(p.ier);
  unsigned divisor = unsigned(p.saved_dlm) << 8 | p.saved_dll;
  p.baud = divisor > 1 ? 115200 / divisor : 0;
  pc_outb(p.lcr, uint8_t(p.saved_lcr & 0x7F));
  p.saved_mcr = pc_inb(p.mcr);
  p.saved_ier = pc_inb(p.ier);

  if (pc_inb(p.lsr) & 0x01) pc_inb(p.base);
  p.errors = pc_inb(p.lsr) & 0x1C;
  p.last_msr = pc_inb(p.msr);

  pc_outb(p.mcr, 0x0B);
  p.rx_released = true;
  pc_outb(p.iir, 0x89);
  pc_outb(p.iir, 0x01);

  unsigned flag = pc_irq_save();
  if (shared) {
    shared->install &= uint8_t(~kRingMarker);
    p.install |= kRingMarker;
    p.prev = shared;
    p.next = shared->next;
    shared->next->prev = &p;
    shared->next = &p;
  }
  p.install |= kInstalled;
  com.live = &p;
  pc_outb(p.ier, 0x0F);
  if (!shared) pc_outb(p.pic_mask_port, uint8_t(pc_inb(p.pic_mask_port) & p.enable_mask));
  pc_irq_restore(flag);
  return 1;
}

void com_remove(int port) {
  first_use();
  if (!valid_port(port)) return;
  ComPort& p = com.ports[port];
  if (!(p.install & kInstalled)) fatal("\r\nPort not installed\r\n");

  unsigned flag = pc_irq_save();
  pc_outb(p.ier, 0);
  pc_outb(p.mcr, uint8_t(pc_inb(p.mcr) & ~0x08));
  pc_outb(p.iir, 0x80);

  if (p.install & kVectorOwner) {
    if (p.install & kRingMarker) {
      if (!(p.install & kIrqWasEnabled)) {
        pc_outb(p.pic_mask_port, uint8_t(pc_inb(p.pic_mask_port) | uint8_t(~p.enable_mask)));
      }
      pc_set_vector(p.vector, p.saved_vector);
    } else {
      ComPort* n = p.next;
      n->saved_vector = p.saved_vector;
      n->install |= uint8_t(kVectorOwner | (p.install & kIrqWasEnabled));
      pc_set_vector(p.vector, com_entries[n->number]);
    }
  } else if (p.install & kRingMarker) {
    p.prev->install |= kRingMarker;
  }
  p.install &= uint8_t(~(kInstalled | kRingMarker | kVectorOwner | kIrqWasEnabled));
  if (com.live == &p) com.live = nullptr;
  p.prev->next = p.next;
  p.next->prev = p.prev;
  p.next = p.prev = nullptr;
  timer_set(p.xoff_timer, 0);

  uint8_t lcr = pc_inb(p.lcr);
  pc_outb(p.lcr, uint8_t(lcr | 0x80));
  pc_outb(p.base, p.saved_dll);
  pc_outb(p.ier, p.saved_dlm);
  pc_outb(p.lcr, uint8_t(lcr & 0x7F));
  pc_outb(p.mcr, uint8_t(p.saved_mcr | (pc_inb(p.mcr) & 0x01)));
  pc_outb(p.ier, p.saved_ier);
  pc_outb(p.lcr, p.saved_lcr);
  pc_irq_restore(flag);

  free(p.rx.buf);
  free(p.tx.buf);
  p.rx = ComRing{};
  p.tx = ComRing{};
  pc_uart_detach(p.base);
}

void com_close_all() {
  first_use();
  for (int i = kComPorts - 1; i >= 0; i--) {
    if (com.ports[i].install & kInstalled) com_remove(i);
  }
}

void com_set_line(unsigned baud, int data_bits, int parity, int stop_bits) {
  ComPort* p = current();
  unsigned divisor = baud == 0 ? 1 : 115200 / baud;
  if (divisor == 0) divisor = 1;
  unsigned lcr = unsigned(data_bits - 5) & 0x03;
  if (stop_bits == 2) lcr |= 0x04;
  if (parity >= 1 && parity <= 4) lcr |= unsigned((parity - 1) * 2 + 1) * 8;
  unsigned flag = pc_irq_save();
  pc_outb(p->lcr, 0x80);
  pc_outb(p->base, uint8_t(divisor & 0xFF));
  pc_outb(p->ier, uint8_t(divisor >> 8));
  pc_outb(p->lcr, uint8_t(lcr));
  pc_irq_restore(flag);
  p->baud = baud;
}

unsigned com_set_format(unsigned lcr) {
  ComPort* p = current();
  unsigned flag = pc_irq_save();
  unsigned old = pc_inb(p->lcr) & 0x3F;
  pc_outb(p->lcr, uint8_t(lcr & 0x3F));
  pc_irq_restore(flag);
  return old;
}

unsigned com_get_baud() { return current()->baud; }
int com_get_port() { return com.current; }

void com_set_flow(unsigned mode) {
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  bool was_blocked = p->state & (kRtsDropped | kHeldByXoff | kBreakActive);
  p->tx_mask = (mode & kFlowCtsTransmit) ? 0x10 : 0xFF;
  p->mode = uint8_t((p->mode & 0xF0) | (mode & 0x0F));
  if (!(mode & kFlowRtsReceive)) p->state &= uint8_t(~kRtsDropped);
  if (!(mode & kFlowXonTransmit)) p->state &= uint8_t(~kHeldByXoff);
  if (!(mode & kFlowXonReceive)) p->state &= uint8_t(~kXoffWanted);
  bool blocked = p->state & (kRtsDropped | kHeldByXoff | kBreakActive);
  if (was_blocked && !blocked) com_transmit(p, true);
  pc_irq_restore(flag);
}

unsigned com_get_flow() {
  ComPort* p = current();
  return (p->mode & 0x0F) | (p->tx_mask == 0x10 ? unsigned(kFlowCtsTransmit) : 0u);
}

// With bytes in the ring there is nothing to wait for: com_get() polls.
int com_rx_ready() {
  ComPort* p = current_installed();
  if (p->rx.count != 0) return 1;
  pc_idle();
  return p->rx.count != 0;
}

int com_get() {
  ComPort* p = current_installed();
  pc_poll();
  if (p->rx.count == 0) wait_rx(p);
  unsigned flag = pc_irq_save();
  ComRing& r = p->rx;
  r.tail = r.tail + 1 == r.size ? 0 : r.tail + 1;
  int b = r.buf[r.tail];
  r.count--;
  if (r.count < r.low && !p->rx_released) com_release_receive(p);
  pc_irq_restore(flag);
  return b;
}

void com_put(int byte) {
  ComPort* p = current_installed();
  pc_poll();
  unsigned flag = pc_irq_save();
  if (fifo_open(p)) {
    pc_outb(p->base, uint8_t(byte));
    pc_irq_restore(flag);
    return;
  }
  pc_irq_restore(flag);
  ComRing& r = p->tx;
  wait_tx_room(p);
  flag = pc_irq_save();
  r.head = r.head + 1 == r.size ? 0 : r.head + 1;
  r.buf[r.head] = uint8_t(byte);
  r.count++;
  com_transmit(p, true);
  pc_irq_restore(flag);
}

unsigned com_rx_peek(const uint8_t** data) {
  ComPort* p = current_installed();
  pc_poll();
  ComRing& r = p->rx;
  if (r.count == 0) {
    pc_idle();
    if (r.count == 0) return 0;
  }
  unsigned start = r.tail + 1 == r.size ? 0 : r.tail + 1;
  *data = r.buf + start;
  return r.count < r.size - start ? r.count : r.size - start;
}

void com_rx_skip(unsigned n) {
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  ComRing& r = p->rx;
  if (n > r.count) n = r.count;
  r.tail = (r.tail + n) % r.size;
  r.count -= n;
  if (r.count < r.low && !p->rx_released) com_release_receive(p);
  pc_irq_restore(flag);
}

void com_write(const uint8_t* src, unsigned n) {
  ComPort* p = current_installed();
  pc_poll();
  ComRing& r = p->tx;
  for (;;) {
    unsigned flag = pc_irq_save();
    if (fifo_open(p)) {
      unsigned k = pc_outsb(p->base, src, n);
      src += k;
      n -= k;
    }
    while (n != 0 && r.count < r.size - 1) {
      unsigned start = r.head + 1 == r.size ? 0 : r.head + 1;
      unsigned run = r.size - 1 - r.count;
      if (run > r.size - start) run = r.size - start;
      if (run > n) run = n;
      memcpy(r.buf + start, src, run);
      r.head = start + run - 1;
      r.count += run;
      src += run;
      n -= run;
    }
    com_transmit(p, true);
    pc_irq_restore(flag);
    if (n == 0) return;
    pc_idle();
  }
}

void com_put_string(const char* text) {
  com_write(reinterpret_cast<const uint8_t*>(text), unsigned(strlen(text)));
}

int com_tx_room() {
  ComPort* p = current_installed();
  ComRing& r = p->tx;
  bool full = (r.head + 1 == r.size ? 0 : r.head + 1) == r.tail;
  if (full) {
    pc_idle();
  } else {
    pc_poll();
  }
  return (r.head + 1 == r.size ? 0 : r.head + 1) != r.tail;
}

unsigned com_tx_free() {
  ComPort* p = current_installed();
  pc_poll();
  return p->tx.size - p->tx.count - 1;
}

int com_tx_empty() {
  ComPort* p = current_installed();
  unsigned flag;
  // Running the transmitter re-arms the transmitter-empty interrupt, which
  // an idle transmitter answers at once: only worth it with something to
  // send (else a caller that waits by asking would never let the line rest).
  if (p->tx.count != 0 || (p->state & (kXonWanted | kXoffWanted))) {
    flag = pc_irq_save();
    com_transmit(p, true);
    pc_irq_restore(flag);
  }
  if (p->tx.count != 0) {
    pc_idle();
    return 0;
  }
  // The ring is out; the caller has stopped adding, so what the UART's
  // FIFO still holds goes to the line now rather than at a later poll.
  flag = pc_irq_save();
  uint8_t lsr = pc_inb(p->lsr);
  p->errors |= lsr & 0x1C;
  pc_irq_restore(flag);
  if (lsr & 0x40) {
    pc_poll();
  } else {
    pc_service();
  }
  return p->tx.count == 0;
}

int com_tx_sent() {
  if (!com_tx_empty()) return 0;
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  uint8_t lsr = pc_inb(p->lsr);
  p->errors |= lsr & 0x1C;
  pc_irq_restore(flag);
  return (lsr & 0x40) != 0;
}

void com_flush_rx() {
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  com_release_receive(p);
  p->rx.tail = p->rx.head;
  p->rx.count = 0;
  pc_irq_restore(flag);
}

// The ring, and what the UART's transmit FIFO still holds (0x05: FIFOs on,
// receive trigger one byte as at install, transmit FIFO cleared; a UART
// without FIFOs ignores it).
void com_flush_tx() {
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  p->tx.tail = p->tx.head;
  p->tx.count = 0;
  pc_outb(p->iir, 0x05);
  pc_irq_restore(flag);
}

int com_carrier() {
  ComPort* p = current();
  pc_poll();
  return (p->last_msr & com.carrier_mask) != 0;
}

void com_set_dtr(int on) {
  ComPort* p = current();
  unsigned flag = pc_irq_save();
  uint8_t mcr = pc_inb(p->mcr);
  pc_outb(p->mcr, on ? uint8_t(mcr | 0x01) : uint8_t(mcr & ~0x01));
  pc_irq_restore(flag);
}

void com_send_break() {
  ComPort* p = current_installed();
  unsigned flag = pc_irq_save();
  p->state |= kBreakActive;
  pc_irq_restore(flag);
  for (;;) {
    flag = pc_irq_save();
    uint8_t lsr = pc_inb(p->lsr);
    p->errors |= lsr & 0x1C;
    pc_irq_restore(flag);
    if (lsr & 0x40) break;
    pc_idle();
  }
  flag = pc_irq_save();
  pc_outb(p->lcr, uint8_t(pc_inb(p->lcr) | 0x40));
  pc_irq_restore(flag);
  tick_wait();
  flag = pc_irq_save();
  pc_outb(p->lcr, uint8_t(pc_inb(p->lcr) & ~0x40));
  p->state &= uint8_t(~kBreakActive);
  com_transmit(p, true);
  pc_irq_restore(flag);
}

void com_set_xoff_timeout(unsigned tenths) { com.xoff_tenths = tenths; }
unsigned com_get_xoff_timeout() { return com.xoff_tenths; }
void com_set_carrier_mask(unsigned mask) { com.carrier_mask = uint8_t(mask); }
unsigned com_get_carrier_mask() { return com.carrier_mask; }
unsigned com_line_errors() { return current()->errors; }

void com_reset() {
  com = ComState{};
  for (int i = 0; i < kComPorts; i++) set_defaults(com.ports[i], i);
  com.current = -1;
  com.live = nullptr;
  com.xoff_tenths = kDefaultXoffTenths;
  com.carrier_mask = kDefaultCarrierMask;
}

namespace {
struct ComBoot {
  ComBoot() { com_reset(); }
} boot;
}  // namespace
