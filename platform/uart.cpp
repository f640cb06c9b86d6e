// platform/uart.cpp -- the virtual 16550 cards: registers, FIFOs, interrupt
// identification, and the block moves to and from the line backends.  The
// data registers and LSR of the card addressed last are answered inline in
// platform/pc.h; every other access comes here.
//
// Receive side: a backend is read in blocks of up to kUartLineBlock bytes
// into the card's line buffer; the receive FIFO is a window of at most
// kUartRxFifo bytes over that buffer, moved on when it is empty and RTS is
// up.  Transmit side: the FIFO is a straight buffer, sent to the backend in
// one write when full or when the driver has stopped adding to it.
#include <algorithm>
#include <cstring>

#include "platform/line.h"
#include "platform/pc.h"
#include "platform/pc_uart.h"

namespace {

// Register offsets from the base address.
enum : uint16_t { kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScr = 7 };

enum : uint8_t {
  kLsrErrors = 0x1E,   // overrun, parity, framing, break
  kLcrDlab = 0x80,
  kMcrOut2 = 0x08,
  kIirNone = 0x01,
  kIirFifos = 0xC0,
};

struct Uart {
  PcCard f;             // the part the inline accesses use
  uint16_t base;
  uint8_t lcr;
  bool used;
  int irq;
  int refs;
  Line line;
  uint8_t ier, mcr, scr, dll, dlm;
  bool fifo_on;
  uint8_t msr;          // lines in bits 4-7, changes since the last read in bits 0-3
  unsigned told_divisor, told_lcr, told_mcr;   // what the backend was last given
  uint8_t* in;          // the line buffer: in[0 .. in_len) read from the backend
  unsigned in_len;
  bool tx_written;      // THR written since the last poll
  unsigned seen_rx_pos, seen_tx_len;   // where the last poll found the FIFOs
};

struct UartState {
  Uart cards[kPcMaxUarts];
  Uart* used[kPcMaxUarts];   // the attached cards, for the per-poll scans
  int nused;
  Uart* last;       // the card addressed last
  bool activity;    // data moved outside the inline accesses
};

UartState us;

// The buffers stay outside the records so that attaching a card clears
// only its registers.
uint8_t line_bufs[kPcMaxUarts][kUartLineBlock];
uint8_t tx_bufs[kPcMaxUarts][kUartTxFifo];

// Answers nowhere: the inline accesses go to pc_uart_inb / pc_uart_outb.
PcCard no_card = {kPcNoPort, kPcNoPort, 0, false, nullptr, 0, 0, nullptr, 0, 0, 1, 0};

void set_last(Uart* u) {
  us.last = u;
  pc_fast.card = u ? &u->f : &no_card;
}

Uart* card_at(uint16_t port) {
  Uart* c = us.last;
  if (c && uint16_t(port - c->base) < 8) return c;
  for (int i = 0; i < us.nused; i++) {
    if (uint16_t(port - us.used[i]->base) < 8) {
      set_last(us.used[i]);
      return us.used[i];
    }
  }
  return nullptr;
}

void list_used() {
  us.nused = 0;
  for (Uart& u : us.cards) {
    if (u.used) us.used[us.nused++] = &u;
  }
  set_last(nullptr);
}

unsigned rx_depth(const Uart& u) { return u.fifo_on ? kUartRxFifo : 1; }
bool tx_room(const Uart& u) { return u.f.tx_len - u.f.tx_pos < u.f.tx_depth; }
bool tx_idle(const Uart& u) { return u.f.tx_pos == u.f.tx_len; }
bool rx_waiting(const Uart& u) { return u.f.rx_pos != u.f.rx_end; }
unsigned divisor(const Uart& u) { return unsigned(u.dlm) << 8 | u.dll; }

// After any change of the transmit FIFO's fill or depth: how far the
// inline THR write may go.
void tx_limits(Uart& u) {
  u.f.tx_depth = u.fifo_on ? kUartTxFifo : 1;
  unsigned room = tx_room(u) ? u.f.tx_depth - (u.f.tx_len - u.f.tx_pos) : 0;
  u.f.tx_end = std::min(u.f.tx_len + room, kUartTxFifo);
}

// The addresses the inline accesses answer; with DLAB set the data
// address is the divisor latch, which only the slow path knows.
void set_ports(Uart& u) {
  u.f.data_port = (u.lcr & kLcrDlab) ? kPcNoPort : u.base;
  u.f.lsr_port = uint16_t(u.base + kLsr);
}

uint8_t interrupt_id(const Uart& u) {
  if ((u.ier & 0x04) && (u.f.lsr_errors & kLsrErrors)) return 0x06;
  if ((u.ier & 0x01) && rx_waiting(u)) return 0x04;
  if ((u.ier & 0x02) && u.f.thre_pending) return 0x02;
  if ((u.ier & 0x08) && (u.msr & 0x0F)) return 0x00;
  return kIirNone;
}

void tell_format(Uart& u) {
  unsigned lcr = u.lcr & 0x7F;
  if (divisor(u) == u.told_divisor && lcr == u.told_lcr) return;
  u.told_divisor = divisor(u);
  u.told_lcr = lcr;
  u.line.ops->format(u.line.self, u.told_divisor, lcr);
}

void tell_control(Uart& u) {
  unsigned m = u.mcr & (kLineDtr | kLineRts);
  if (m == u.told_mcr) return;
  u.told_mcr = m;
  u.line.ops->control(u.line.self, m);
}

// A THR write the inline path did not take: the FIFO is full (the byte is
// lost, as on the chip) or the buffer has to be moved down first.
void put_tx(Uart& u, uint8_t b) {
  u.f.thre_pending = false;
  if (!tx_room(u)) return;
  if (u.f.tx_len == kUartTxFifo) {
    memmove(u.f.tx, u.f.tx + u.f.tx_pos, u.f.tx_len - u.f.tx_pos);
    u.f.tx_len -= u.f.tx_pos;
    u.f.tx_pos = 0;
    u.seen_tx_len = u.f.tx_len;
  }
  u.f.tx[u.f.tx_len++] = b;
  u.tx_written = true;
  us.activity = true;
  if (!tx_room(u)) pc_cpu.touched = true;   // full: time to send it on
  tx_limits(u);
}

bool flush_tx(Uart& u) {
  if (tx_idle(u)) return false;
  unsigned n = u.line.ops->write(u.line.self, u.f.tx + u.f.tx_pos, u.f.tx_len - u.f.tx_pos);
  u.f.tx_pos += n;
  if (tx_idle(u)) {
    u.f.tx_pos = u.f.tx_len = 0;
    u.seen_tx_len = 0;
    u.f.thre_pending = true;
  }
  tx_limits(u);
  return n > 0;
}

// The next FIFO's worth from the line buffer, without asking the backend.
bool refill(Uart& u) {
  if (rx_waiting(u) || !(u.mcr & kLineRts) || u.f.rx_end == u.in_len) return false;
  u.f.rx_end = std::min(u.in_len, u.f.rx_pos + rx_depth(u));
  return true;
}

bool fill_rx(Uart& u) {
  if (rx_waiting(u) || !(u.mcr & kLineRts)) return false;
  if (u.f.rx_end == u.in_len) {
    u.f.rx_pos = u.f.rx_end = u.seen_rx_pos = 0;
    u.in_len = u.line.ops->read(u.line.self, u.in, kUartLineBlock);
  }
  return refill(u);
}

bool read_lines(Uart& u) {
  uint8_t now = uint8_t(u.line.ops->status(u.line.self) & 0xF0);
  uint8_t was = u.msr & 0xF0;
  if (now == was) return false;
  uint8_t changed = now ^ was;
  uint8_t delta = 0;
  if (changed & kLineCts) delta |= 0x01;
  if (changed & kLineDsr) delta |= 0x02;
  if ((was & kLineRi) && !(now & kLineRi)) delta |= 0x04;  // trailing edge of ring
  if (changed & kLineDcd) delta |= 0x08;
  u.msr = uint8_t(now | (u.msr & 0x0F) | delta);
  return true;
}

}  // namespace

PcFast pc_fast = {&no_card};

uint8_t pc_uart_inb(uint16_t port) {
  Uart* c = card_at(port);
  if (!c) return pic_inb(port);
  Uart& u = *c;
  switch (unsigned(port - u.base)) {
    case kLsr:
      return pc_card_lsr(u.f);
    case kData:
      if (u.lcr & kLcrDlab) return u.dll;
      return rx_waiting(u) ? pc_inb(port) : 0;   // now the last card: inline
    case kMsr: {
      uint8_t v = u.msr;
      u.msr &= 0xF0;
      return v;
    }
    case kIir: {
      uint8_t id = interrupt_id(u);
      if (id == 0x02) u.f.thre_pending = false;
      return uint8_t(id | (u.fifo_on ? kIirFifos : 0));
    }
    case kMcr: return u.mcr;
    case kIer: return (u.lcr & kLcrDlab) ? u.dlm : u.ier;
    case kLcr: return u.lcr;
    default: return u.scr;
  }
}

void pc_uart_outb(uint16_t port, uint8_t value) {
  Uart* c = card_at(port);
  if (!c) {
    pic_outb(port, value);
    return;
  }
  Uart& u = *c;
  switch (unsigned(port - u.base)) {
    case kData:
      if (u.lcr & kLcrDlab) {
        u.dll = value;
      } else {
        put_tx(u, value);
      }
      break;
    case kIer:
      if (u.lcr & kLcrDlab) {
        u.dlm = value;
      } else {
        if ((value & 0x0F) != u.ier) pc_cpu.touched = true;
        u.ier = value & 0x0F;
        if ((value & 0x02) && tx_idle(u) && !u.f.thre_pending) {
          u.f.thre_pending = true;
          pc_cpu.touched = true;
        }
      }
      break;
    case kIir:  // FIFO control
      pc_cpu.touched = true;
      u.fifo_on = value & 0x01;
      if (value & 0x02) u.f.rx_pos = u.f.rx_end;   // what is still on the line stays there
      if (value & 0x04) u.f.tx_pos = u.f.tx_len = u.seen_tx_len = 0;
      if (!u.fifo_on && u.f.rx_end - u.f.rx_pos > 1) u.f.rx_end = u.f.rx_pos + 1;
      tx_limits(u);
      break;
    case kLcr:
      pc_cpu.touched = true;
      u.lcr = value;
      set_ports(u);
      if (!(value & kLcrDlab)) tell_format(u);
      break;
    case kMcr:
      pc_cpu.touched = true;
      u.mcr = value & 0x1F;
      tell_control(u);
      break;
    case kScr: u.scr = value; break;
    default: break;
  }
}

unsigned pc_uart_insb(uint16_t port, uint8_t* dst, unsigned n) {
  Uart* c = card_at(port);
  if (c && port == c->base && !(c->lcr & kLcrDlab)) return pc_insb(port, dst, n);  // now inline
  for (unsigned i = 0; i < n; i++) dst[i] = pc_inb(port);
  return n;
}

unsigned pc_uart_outsb(uint16_t port, const uint8_t* src, unsigned n) {
  Uart* c = card_at(port);
  if (!c || port != c->base || (c->lcr & kLcrDlab)) {
    for (unsigned i = 0; i < n; i++) pc_outb(port, src[i]);
    return n;
  }
  // One byte through put_tx moves the buffer down; the rest fit inline.
  Uart& u = *c;
  if (n == 0 || !tx_room(u)) return 0;
  if (u.f.tx_len == u.f.tx_end) {
    put_tx(u, src[0]);
    return 1 + pc_outsb(port, src + 1, n - 1);
  }
  return pc_outsb(port, src, n);
}

unsigned uart_requests() {
  unsigned irr = 0;
  for (int i = 0; i < us.nused; i++) {
    const Uart& u = *us.used[i];
    if ((u.mcr & kMcrOut2) && interrupt_id(u) != kIirNone) irr |= 1u << u.irq;
  }
  return irr;
}

bool uart_service() {
  bool work = false;
  for (int i = 0; i < us.nused; i++) {
    Uart& u = *us.used[i];
    work |= flush_tx(u);
    work |= fill_rx(u);
    work |= read_lines(u);
  }
  return work;
}

bool uart_refill() {
  bool work = false;
  for (int i = 0; i < us.nused; i++) work |= refill(*us.used[i]);
  return work;
}

bool uart_flush_finished() {
  bool work = false;
  for (int i = 0; i < us.nused; i++) {
    Uart& u = *us.used[i];
    if (!u.tx_written && !tx_idle(u)) work |= flush_tx(u);
    u.tx_written = false;
    u.seen_tx_len = u.f.tx_len;
  }
  return work;
}

// What the driver did since the last call, from how far the inline
// accesses moved the FIFOs.
bool uart_take_activity() {
  bool a = us.activity;
  us.activity = false;
  pc_cpu.touched = false;
  for (int i = 0; i < us.nused; i++) {
    Uart& u = *us.used[i];
    bool wrote = u.f.tx_len != u.seen_tx_len;
    u.tx_written |= wrote;
    a |= wrote || u.f.rx_pos != u.seen_rx_pos;
    u.seen_tx_len = u.f.tx_len;
    u.seen_rx_pos = u.f.rx_pos;
  }
  return a;
}

bool uart_tx_stalled() {
  for (int i = 0; i < us.nused; i++) {
    if (!tx_room(*us.used[i])) return true;
  }
  return false;
}

void uart_watch() {
  for (int i = 0; i < us.nused; i++) {
    Uart& u = *us.used[i];
    bool want_in = !rx_waiting(u) && u.f.rx_end == u.in_len && (u.mcr & kLineRts);
    u.line.ops->watch(u.line.self, want_in, !tx_idle(u));
  }
}

int pc_uart_attach(uint16_t base, int irq, int com) {
  for (Uart& u : us.cards) {
    if (u.used && u.base == base) {
      u.refs++;
      u.irq = irq;
      return 1;
    }
  }
  for (int i = 0; i < kPcMaxUarts; i++) {
    Uart& u = us.cards[i];
    if (u.used) continue;
    Line line;
    if (!line_open(com, &line)) return 0;
    u = Uart{};
    u.used = true;
    u.base = base;
    u.f.rx = line_bufs[i];
    u.f.tx = tx_bufs[i];
    u.in = line_bufs[i];
    u.irq = irq & 15;
    u.refs = 1;
    u.line = line;
    u.lcr = 0x03;
    u.dll = 0x0C;  // 9600 baud, as the BIOS sets a port up
    set_ports(u);
    u.told_divisor = ~0u;
    u.told_lcr = ~0u;
    u.told_mcr = ~0u;
    tx_limits(u);
    tell_format(u);
    tell_control(u);
    u.msr = uint8_t(line.ops->status(line.self) & 0xF0);
    list_used();
    return 1;
  }
  line_set_error("No free serial card for address %X", base);
  return 0;
}

void pc_uart_detach(uint16_t base) {
  for (Uart& u : us.cards) {
    if (!u.used || u.base != base || --u.refs > 0) continue;
    for (int i = 0; i < 8 && flush_tx(u); i++) {
    }
    u.line.ops->watch(u.line.self, false, false);
    u.line.ops->close(u.line.self);
    u.used = false;
    list_used();
  }
}

void uart_reset() {
  for (Uart& u : us.cards) {
    if (!u.used) continue;
    u.line.ops->watch(u.line.self, false, false);
    u.line.ops->close(u.line.self);
    u.used = false;
  }
  list_used();
  us.activity = false;
}
