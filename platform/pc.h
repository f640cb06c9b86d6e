// platform/pc.h -- the parts of a PC the serial line is written against.
//
// I/O space with up to eight virtual 16550 UARTs, a pair of 8259 interrupt
// controllers, the interrupt vector table, the CPU's interrupt flag and the
// 18.2 Hz timer tick.  Nothing here runs on its own: interrupts are delivered
// cooperatively.  pc_poll(), called at the serial driver's entries and by
// every wait, moves bytes between the UARTs and their line backends, runs the tick
// handler once for every tick that has elapsed, and calls the installed
// vector of each UART interrupt that is pending on an unmasked line while
// interrupts are enabled.  One thread, deterministic.
//
// Idle policy: pc_idle() is the poll of a caller that is waiting (the
// driver calls it when com_rx_ready() finds the ring empty, while com_put()
// waits for room, in tick_wait(), and timer_expired() of a running timer).
// After kPcIdlePolls of them in a row with nothing done (no byte in or
// out, no interrupt, no tick) the next one blocks in clock_idle() on the
// backends' descriptors (readable while a UART can take input, writable
// while output waits) until one is ready or the next tick is due.  A
// program that waits costs little CPU; a program that is moving bytes never
// blocks.  Under the manual clock the block advances the clock instead, so
// long time-outs pass at once.
//
// Bytes move to and from the backends in large blocks: each card reads
// up to kUartLineBlock bytes from its backend into a buffer on the line
// side (bytes the far end has sent but the UART has not yet received) and
// sends a full transmit FIFO in one write.  A backend is read at a
// "service": every few waiting polls, when a transmit FIFO is full, and
// every so often while busy.  The receive FIFO is refilled from the line
// side only when it is empty and RTS is up, and only by a waiting poll or a
// service, so a program that reads whatever com_rx_ready() offers keeps up
// with any far end.
//
// A poll costs nothing while no card has changed: the data and status
// registers are reached inline, and pc_poll() does a full poll only when a
// card asks for one (the transmit FIFO ran full; IER, LCR, MCR or FIFO
// control written; an interrupt waits for sti) or after kPcQuietPolls calls.
//
// The virtual UART differs from the chip in two ways that make it fast:
// its FIFOs are deep (kUartRxFifo received bytes, kUartTxFifo to send), and
// LSR bit 5 (THRE) reads 1 while the transmit FIFO has room, so a driver
// that writes while THRE is set fills the FIFO in one go.  The transmitter-
// empty interrupt is raised when the FIFO has been sent on to the line, and
// when IER is written with bit 1 while the FIFO is empty.  The FIFO goes to
// the line when it is full, and as soon as a poll finds that the driver
// has stopped adding to it.  Bytes come in only while MCR RTS is raised:
// every far end honours hardware flow control.
//
// String I/O (the CPU's rep insb / rep outsb) works on any address; on a
// UART's data register the virtual card stops the string where a driver's
// byte loop would stop -- a read when the receive FIFO is empty (LSR bit 0
// clear), a write when the transmit FIFO is full (THRE clear) -- and
// returns how many bytes it moved, so a driver can move a FIFO in one go.
#pragma once
#include <cstdint>
#include <cstring>

constexpr int kPcIdlePolls = 16;
constexpr unsigned kUartRxFifo = 1024;
constexpr unsigned kUartTxFifo = 65536;
constexpr unsigned kUartLineBlock = 65536;   // largest read from a backend
constexpr int kPcMaxUarts = 8;

using PcVector = void (*)();

// I/O space: UART registers at their base addresses, the 8259s at
// 0x20/0x21 and 0xA0/0xA1.  Other addresses read 0xFF and ignore writes.
// Defined inline at the end of this header.
inline uint8_t pc_inb(uint16_t port);
inline void pc_outb(uint16_t port, uint8_t value);
inline unsigned pc_insb(uint16_t port, uint8_t* dst, unsigned n);         // bytes read
inline unsigned pc_outsb(uint16_t port, const uint8_t* src, unsigned n);  // bytes written

// Interrupt vector table (256 entries) and the interrupt flag.
PcVector pc_get_vector(int n);
void pc_set_vector(int n, PcVector v);
// What the inline parts of this header read: the CPU's interrupt flag, and
// whether a UART has changed in a way the next poll must look at.
struct PcCpu {
  bool if_flag;     // interrupts enabled
  bool touched;
  int quiet_polls;  // polls skipped since the last full one
};
extern PcCpu pc_cpu;
constexpr int kPcQuietPolls = 256;

inline unsigned pc_irq_save() {   // cli; returns the flag as it was
  unsigned was = pc_cpu.if_flag ? 1u : 0u;
  pc_cpu.if_flag = false;
  return was;
}
inline void pc_irq_restore(unsigned flag) { pc_cpu.if_flag = flag != 0; }
inline void pc_sti() { pc_cpu.if_flag = true; }

// Cooperative interrupt delivery and the idle policy (above).  pc_poll()
// never blocks; pc_idle() is the poll of a caller that found nothing to do
// (no byte waiting, a timer still running) and may block as described.
// pc_service() moves bytes between every UART and its line at once and
// delivers the interrupts (tests, and callers that know input is due).
[[gnu::cold]] void pc_poll_full();
// A busy caller that has changed nothing on a UART since the last poll (it
// is reading its ring, say) gets a full poll only every kPcQuietPolls calls.
inline void pc_poll() {
  if (!pc_cpu.touched && ++pc_cpu.quiet_polls < kPcQuietPolls) return;
  pc_poll_full();
}
void pc_poll_clock();   // pc_poll() that also looks at the clock (timer queries)
void pc_idle();
void pc_service();

// The tick: 1193182 / 65536 per second, derived from clock_ms().  The BIOS
// handler on vector 0x08 counts it and sends the end-of-interrupt.
uint32_t pc_bios_ticks();
uint64_t pc_tick_ms(uint32_t tick);   // the clock time at which a tick falls due

// Wiring a UART: the driver's install attaches the line of a port before it
// programs the registers; the card then answers at `base` and raises `irq`.
// The line is chosen by COM number (platform/line.h).  1 ok, 0 failed (the
// reason is in line_error()).  Attaching a base twice shares the card.
int pc_uart_attach(uint16_t base, int irq, int com);
void pc_uart_detach(uint16_t base);

// Test support: every card detached, the controllers masked, the vectors
// back to their start-up contents, interrupts enabled, the tick count 0.
void pc_reset();

// ---- Private: the inline register accesses. ----
// The card addressed last (nearly every access goes to one card) publishes
// what its data and status registers need in a PcCard at the head of its
// record; the receive and transmit data and LSR are answered here, every
// other access goes to pc_uart_inb / pc_uart_outb (platform/uart.cpp),
// which also make the card they reach the last one.
struct PcCard {
  uint32_t data_port;      // base, or kPcNoPort while LCR bit 7 (DLAB) is set
  uint32_t lsr_port;       // base + 5
  uint8_t lsr_errors;
  bool thre_pending;       // transmitter-empty interrupt waiting
  const uint8_t* rx;       // receive FIFO: rx[rx_pos .. rx_end)
  unsigned rx_pos, rx_end;
  uint8_t* tx;             // transmit FIFO: tx[tx_pos .. tx_len)
  unsigned tx_pos, tx_len;
  unsigned tx_depth;       // kUartTxFifo, or 1 with the FIFOs off
  unsigned tx_end;         // THR writes below this need no other work
};
constexpr uint32_t kPcNoPort = 0x10000;   // matches no 16-bit address
// The card addressed last; a card that answers nowhere while none is.
// Polls tell what the driver did from how rx_pos and tx_len moved, so the
// accesses below store nothing but the FIFO positions.
struct PcFast {
  PcCard* card;
};
extern PcFast pc_fast;
uint8_t pc_uart_inb(uint16_t port);
void pc_uart_outb(uint16_t port, uint8_t value);
unsigned pc_uart_insb(uint16_t port, uint8_t* dst, unsigned n);
unsigned pc_uart_outsb(uint16_t port, const uint8_t* src, unsigned n);

inline uint8_t pc_card_lsr(PcCard& c) {
  uint8_t v = c.lsr_errors;
  if (v) c.lsr_errors = 0;
  if (c.rx_pos != c.rx_end) v |= 0x01;
  if (c.tx_len - c.tx_pos < c.tx_depth) v |= 0x20;
  if (c.tx_len == c.tx_pos) v |= 0x40;
  return v;
}

inline uint8_t pc_inb(uint16_t port) {
  PcCard* c = pc_fast.card;
  if (port == c->lsr_port) return pc_card_lsr(*c);
  if (port == c->data_port && c->rx_pos != c->rx_end) return c->rx[c->rx_pos++];
  return pc_uart_inb(port);
}

inline void pc_outb(uint16_t port, uint8_t value) {
  PcCard* c = pc_fast.card;
  if (port == c->data_port && c->tx_len < c->tx_end) {
    if (c->thre_pending) c->thre_pending = false;
    c->tx[c->tx_len++] = value;
    if (c->tx_len == c->tx_end) pc_cpu.touched = true;   // full (or at the end): send it on
    return;
  }
  pc_uart_outb(port, value);
}

inline unsigned pc_insb(uint16_t port, uint8_t* dst, unsigned n) {
  PcCard* c = pc_fast.card;
  if (port != c->data_port) return pc_uart_insb(port, dst, n);
  unsigned k = c->rx_end - c->rx_pos;
  if (k > n) k = n;
  memcpy(dst, c->rx + c->rx_pos, k);
  c->rx_pos += k;
  return k;
}

inline unsigned pc_outsb(uint16_t port, const uint8_t* src, unsigned n) {
  PcCard* c = pc_fast.card;
  if (port != c->data_port) return pc_uart_outsb(port, src, n);
  unsigned k = c->tx_end - c->tx_len;
  if (k > n) k = n;
  if (k != 0) {
    c->thre_pending = false;
    memcpy(c->tx + c->tx_len, src, k);
    c->tx_len += k;
    if (c->tx_len == c->tx_end) pc_cpu.touched = true;
  }
  // Room left at the end of the buffer only: the card moves it down.
  if (k < n && c->tx_len - c->tx_pos < c->tx_depth) return k + pc_uart_outsb(port, src + k, n - k);
  return k;
}
