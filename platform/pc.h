// platform/pc.h -- the parts of a PC the serial line is written against.
//
// I/O space with up to eight virtual 16550 UARTs, a pair of 8259 interrupt
// controllers, the interrupt vector table, the CPU's interrupt flag and the
// 18.2 Hz timer tick.  Nothing here runs on its own: interrupts are delivered
// cooperatively.  pc_poll(), called at every serial-driver entry and by every
// wait, moves bytes between the UARTs and their line backends, runs the tick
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
// Bytes move to and from the backends in blocks at a "service": every few
// waiting polls, when a transmit FIFO is full, and every few thousand busy
// polls.  A receive FIFO is refilled only when it is empty, so a program
// that reads whatever com_rx_ready() offers keeps up with any far end.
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
#pragma once
#include <cstdint>

constexpr int kPcIdlePolls = 16;
constexpr unsigned kUartRxFifo = 1024;
constexpr unsigned kUartTxFifo = 4096;
constexpr int kPcMaxUarts = 8;

using PcVector = void (*)();

// I/O space: UART registers at their base addresses, the 8259s at
// 0x20/0x21 and 0xA0/0xA1.  Other addresses read 0xFF and ignore writes.
uint8_t pc_inb(uint16_t port);
void pc_outb(uint16_t port, uint8_t value);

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
constexpr int kPcQuietPolls = 16;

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
void pc_poll_full();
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
