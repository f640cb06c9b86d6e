// platform/uart.cpp -- the virtual 16550 cards: registers, FIFOs, interrupt
// identification, and the block moves to and from the line backends.
#include <cstring>

#include "platform/line.h"
#include "platform/pc.h"
#include "platform/pc_uart.h"

namespace {

// Register offsets from the base address.
enum : uint16_t { kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScr = 7 };

enum : uint8_t {
  kLsrData = 0x01,
  kLsrErrors = 0x1E,   // overrun, parity, framing, break
  kLsrThre = 0x20,
  kLsrTemt = 0x40,
  kLcrDlab = 0x80,
  kMcrOut2 = 0x08,
  kIirNone = 0x01,
  kIirFifos = 0xC0,
};

struct Uart {
  bool used;
  uint16_t base;
  int irq;
  int refs;
  Line line;
  uint8_t ier, lcr, mcr, scr, dll, dlm;
  bool fifo_on;
  uint8_t lsr_errors;
  uint8_t msr;          // lines in bits 4-7, changes since the last read in bits 0-3
  bool thre_pending;    // transmitter-empty interrupt waiting
  bool tx_written;      // THR written since the last poll
  unsigned told_divisor, told_lcr, told_mcr;   // what the backend was last given
  unsigned rx_pos, rx_len;
  unsigned tx_pos, tx_len;
  uint8_t rx[kUartRxFifo];
  uint8_t tx[kUartTxFifo];
};

struct UartState {
  Uart cards[kPcMaxUarts];
  Uart* used[kPcMaxUarts];   // the attached cards, for the per-poll scans
  int nused;
  Uart* last;       // the card addressed last (most accesses go to one card)
  bool activity;    // data registers used
};

UartState us;

Uart* card_at(uint16_t port) {
  Uart* c = us.last;
  if (c && uint16_t(port - c->base) < 8) return c;
  for (int i = 0; i < us.nused; i++) {
    if (uint16_t(port - us.used[i]->base) < 8) return us.last = us.used[i];
  }
  return nullptr;
}

void list_used() {
  us.nused = 0;
  for (Uart& u : us.cards) {
    if (u.used) us.used[us.nused++] = &u;
  }
  us.last = nullptr;
}

unsigned tx_depth(const Uart& u) { return u.fifo_on ? kUartTxFifo : 1; }
unsigned rx_depth(const Uart& u) { return u.fifo_on ? kUartRxFifo : 1; }
bool tx_room(const Uart& u) { return u.tx_len - u.tx_pos < tx_depth(u); }
bool tx_idle(const Uart& u) { return u.tx_pos == u.tx_len; }
unsigned divisor(const Uart& u) { return unsigned(u.dlm) << 8 | u.dll; }

uint8_t interrupt_id(const Uart& u) {
  if ((u.ier & 0x04) && (u.lsr_errors & kLsrErrors)) return 0x06;
  if ((u.ier & 0x01) && u.rx_pos < u.rx_len) return 0x04;
  if ((u.ier & 0x02) && u.thre_pending) return 0x02;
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

void put_tx(Uart& u, uint8_t b) {
  u.thre_pending = false;
  if (!tx_room(u)) return;  // overrun of the holding register: the byte is lost
  if (u.tx_len == kUartTxFifo) {
    memmove(u.tx, u.tx + u.tx_pos, u.tx_len - u.tx_pos);
    u.tx_len -= u.tx_pos;
    u.tx_pos = 0;
  }
  u.tx[u.tx_len++] = b;
  u.tx_written = true;
  us.activity = true;
  if (!tx_room(u)) pc_cpu.touched = true;   // full: time to send it on
}

bool flush_tx(Uart& u) {
  if (u.tx_pos == u.tx_len) return false;
  unsigned n = u.line.ops->write(u.line.self, u.tx + u.tx_pos, u.tx_len - u.tx_pos);
  u.tx_pos += n;
  if (u.tx_pos == u.tx_len) {
    u.tx_pos = u.tx_len = 0;
    u.thre_pending = true;
  }
  return n > 0;
}

bool fill_rx(Uart& u) {
  if (u.rx_pos < u.rx_len || !(u.mcr & kLineRts)) return false;
  u.rx_pos = 0;
  u.rx_len = u.line.ops->read(u.line.self, u.rx, rx_depth(u));
  return u.rx_len > 0;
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

// The registers are tested in the order of how often a driver reads them;
// a jump table here costs a mispredicted branch on nearly every access.
uint8_t pc_inb(uint16_t port) {
  Uart* c = card_at(port);
  if (!c) return pic_inb(port);
  Uart& u = *c;
  unsigned reg = unsigned(port - u.base);
  if (reg == kLsr) {
    uint8_t v = u.lsr_errors;
    u.lsr_errors = 0;
    if (u.rx_pos < u.rx_len) v |= kLsrData;
    if (tx_room(u)) v |= kLsrThre;
    if (tx_idle(u)) v |= kLsrTemt;
    return v;
  }
  if (reg == kData) {
    if (u.lcr & kLcrDlab) return u.dll;
    if (u.rx_pos == u.rx_len) return 0;
    us.activity = true;
    if (u.rx_pos + 1 == u.rx_len) pc_cpu.touched = true;   // empty: ready for more
    return u.rx[u.rx_pos++];
  }
  if (reg == kMsr) {
    uint8_t v = u.msr;
    u.msr &= 0xF0;
    return v;
  }
  if (reg == kIir) {
    uint8_t id = interrupt_id(u);
    if (id == 0x02) u.thre_pending = false;
    return uint8_t(id | (u.fifo_on ? kIirFifos : 0));
  }
  if (reg == kMcr) return u.mcr;
  if (reg == kIer) return (u.lcr & kLcrDlab) ? u.dlm : u.ier;
  if (reg == kLcr) return u.lcr;
  return u.scr;
}

void pc_outb(uint16_t port, uint8_t value) {
  Uart* c = card_at(port);
  if (!c) {
    pic_outb(port, value);
    return;
  }
  Uart& u = *c;
  unsigned reg = unsigned(port - u.base);
  if (reg == kData && !(u.lcr & kLcrDlab)) {
    put_tx(u, value);
    return;
  }
  switch (reg) {
    case kData:
      u.dll = value;
      break;
    case kIer:
      if (u.lcr & kLcrDlab) {
        u.dlm = value;
      } else {
        if ((value & 0x0F) != u.ier) pc_cpu.touched = true;
        u.ier = value & 0x0F;
        if ((value & 0x02) && tx_idle(u) && !u.thre_pending) {
          u.thre_pending = true;
          pc_cpu.touched = true;
        }
      }
      break;
    case kIir:  // FIFO control
      pc_cpu.touched = true;
      u.fifo_on = value & 0x01;
      if (value & 0x02) u.rx_pos = u.rx_len = 0;
      if (value & 0x04) u.tx_pos = u.tx_len = 0;
      break;
    case kLcr:
      pc_cpu.touched = true;
      u.lcr = value;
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

bool uart_flush_finished() {
  bool work = false;
  for (int i = 0; i < us.nused; i++) {
    Uart& u = *us.used[i];
    if (!u.tx_written && !tx_idle(u)) work |= flush_tx(u);
    u.tx_written = false;
  }
  return work;
}

bool uart_take_activity() {
  bool a = us.activity;
  us.activity = false;
  pc_cpu.touched = false;
  return a;
}

bool uart_tx_stalled() {
  for (int i = 0; i < us.nused; i++) {
    if (!tx_room(*us.used[i])) return true;
  }
  return false;
}

void uart_watch() {
  for (Uart& u : us.cards) {
    if (!u.used) continue;
    bool want_in = u.rx_pos == u.rx_len && (u.mcr & kLineRts);
    u.line.ops->watch(u.line.self, want_in, u.tx_pos < u.tx_len);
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
  for (Uart& u : us.cards) {
    if (u.used) continue;
    Line line;
    if (!line_open(com, &line)) return 0;
    memset(&u, 0, sizeof u);
    u.used = true;
    u.base = base;
    u.irq = irq & 15;
    u.refs = 1;
    u.line = line;
    u.lcr = 0x03;
    u.dll = 0x0C;  // 9600 baud, as the BIOS sets a port up
    u.told_divisor = ~0u;
    u.told_lcr = ~0u;
    u.told_mcr = ~0u;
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
