// platform/pc.cpp -- interrupt controllers, vectors, the interrupt flag, the
// tick and the cooperative poll.  The UART cards themselves are in uart.cpp.
#include "platform/pc.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/pc_uart.h"

namespace {

constexpr uint16_t kPic1Cmd = 0x20, kPic1Mask = 0x21;
constexpr uint16_t kPic2Cmd = 0xA0, kPic2Mask = 0xA1;
constexpr int kTickVector = 0x08;
constexpr uint64_t kTickNum = 1193182;        // ticks per 65536 seconds
constexpr uint64_t kTickDen = 65536ull * 1000;  // ... in milliseconds
constexpr int kServiceAfterIdle = 8;   // idle polls between two services
constexpr int kServiceEvery = 16;      // full polls between two services while busy
constexpr int kClockEvery = 4;         // full polls between two looks at the clock
constexpr unsigned kMaxBlockMs = 20;
constexpr int kMaxDeliveries = 256;    // interrupts delivered in one poll

// BIOS start-up mask: timer, keyboard and the cascade enabled on the first
// controller, everything masked on the second.
constexpr uint8_t kBootMask1 = 0xB8;
constexpr uint8_t kBootMask2 = 0xFF;

struct Pic {
  uint8_t mask;
  uint8_t in_service;
};

struct PcState {
  PcVector vectors[256];
  Pic pic[2];
  bool in_poll;
  int current_irq;       // the IRQ whose handler runs, -1 none
  uint64_t origin_ms;    // clock time of tick 0
  uint32_t ticks_due;    // ticks that have fallen due
  uint32_t ticks_taken;  // ticks whose interrupt was delivered
  uint32_t bios_ticks;
  int polls_since_service;
  int polls_since_clock;
  int idle_since_service;
  int idle_run;          // consecutive idle polls
  bool last_service_idle;
};

PcState pc;

// Vector 0x08 as the BIOS leaves it: count the tick, end the interrupt.
void bios_tick() {
  pc.bios_ticks++;
  pc_outb(kPic1Cmd, 0x20);
}

// Every other hardware vector: end the interrupt and return.
void bios_dummy() {
  if (pc.current_irq >= 8) pc_outb(kPic2Cmd, 0x20);
  pc_outb(kPic1Cmd, 0x20);
}

int irq_vector(int irq) { return irq < 8 ? 0x08 + irq : 0x70 + irq - 8; }

void pic_eoi(Pic& p, uint8_t cmd) {
  if (cmd == 0x20) {  // non-specific: the highest-priority line in service
    for (int i = 0; i < 8; i++) {
      if (p.in_service & (1u << i)) {
        p.in_service &= uint8_t(~(1u << i));
        return;
      }
    }
  } else if ((cmd & 0xF8) == 0x60) {
    p.in_service &= uint8_t(~(1u << (cmd & 7)));
  }
}

bool tick_check() {
  uint64_t now = clock_ms();
  uint64_t elapsed = now > pc.origin_ms ? now - pc.origin_ms : 0;
  uint32_t due = uint32_t(elapsed * kTickNum / kTickDen);
  if (due == pc.ticks_due) return false;
  pc.ticks_due = due;
  return true;
}

// The IRQ lines asserted now, as a 16-bit request register.
unsigned requests() {
  unsigned irr = uart_requests();
  if (pc.ticks_taken != pc.ticks_due) irr |= 1u;
  return irr;
}

// Priority order of the cascaded pair: 0, 1, then 8-15 through line 2,
// then 3-7.
constexpr int kPriority[15] = {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7};

// The next IRQ the controllers would hand to the CPU, or -1.
int next_irq(unsigned irr) {
  for (int irq : kPriority) {
    Pic& p = pc.pic[irq >> 3];
    unsigned bit = 1u << (irq & 7);
    if (p.in_service & bit) return -1;  // a line of higher or equal priority is busy
    if (irq >= 8 && ((pc.pic[0].mask & 0x04) || (pc.pic[0].in_service & 0x04))) continue;
    if ((irr & (1u << irq)) && !(p.mask & bit)) return irq;
  }
  return -1;
}

bool deliver() {
  if (requests() == 0) return false;
  if (!pc_cpu.if_flag) {
    pc_cpu.touched = true;   // the next poll after sti delivers it
    return false;
  }
  bool any = false;
  for (int n = 0; n < kMaxDeliveries && pc_cpu.if_flag; n++) {
    int irq = next_irq(requests());
    if (irq < 0) break;
    any = true;
    if (irq == 0) pc.ticks_taken++;
    pc.pic[irq >> 3].in_service |= uint8_t(1u << (irq & 7));
    int outer = pc.current_irq;
    pc.current_irq = irq;
    pc_cpu.if_flag = false;  // the CPU clears IF on the way in; IRET sets it again
    PcVector v = pc.vectors[irq_vector(irq)];
    if (v) v();
    pc_cpu.if_flag = true;
    pc.current_irq = outer;
  }
  return any;
}

uint64_t next_tick_wait() {
  uint64_t now = clock_ms();
  uint64_t at = pc_tick_ms(pc.ticks_due + 1);
  uint64_t ms = at > now ? at - now : 1;
  return std::min<uint64_t>(std::max<uint64_t>(ms, 1), kMaxBlockMs);
}

bool service() {
  pc.polls_since_service = 0;
  pc.idle_since_service = 0;
  bool work = tick_check();
  work |= uart_service();
  pc.last_service_idle = !work;
  return work;
}

void poll(bool idle, bool clock) {
  if (pc.in_poll) return;
  pc_cpu.quiet_polls = 0;
  pc.in_poll = true;
  bool work = uart_take_activity();
  work |= uart_flush_finished();
  if (idle) {
    pc.idle_since_service++;
    work |= uart_refill();
  }
  if (idle || clock || ++pc.polls_since_clock >= kClockEvery) {
    pc.polls_since_clock = 0;
    work |= tick_check();
  }
  if (pc.idle_since_service >= kServiceAfterIdle || ++pc.polls_since_service >= kServiceEvery ||
      uart_tx_stalled()) {
    work |= service();
  }
  work |= deliver();
  if (!idle || work) {
    pc.idle_run = 0;
  } else if (++pc.idle_run >= kPcIdlePolls && pc.last_service_idle) {
    uart_watch();
    clock_idle(unsigned(next_tick_wait()));
    pc.idle_run = 0;
    service();
    deliver();
  }
  pc.in_poll = false;
}

}  // namespace

uint8_t pic_inb(uint16_t port) {
  switch (port) {
    case kPic1Mask: return pc.pic[0].mask;
    case kPic2Mask: return pc.pic[1].mask;
    case kPic1Cmd: return uint8_t(requests());
    case kPic2Cmd: return uint8_t(requests() >> 8);
    default: return 0xFF;
  }
}

void pic_outb(uint16_t port, uint8_t value) {
  switch (port) {
    case kPic1Mask: pc.pic[0].mask = value; break;
    case kPic2Mask: pc.pic[1].mask = value; break;
    case kPic1Cmd: pic_eoi(pc.pic[0], value); break;
    case kPic2Cmd: pic_eoi(pc.pic[1], value); break;
    default: break;
  }
}

PcVector pc_get_vector(int n) { return pc.vectors[n & 0xFF]; }
void pc_set_vector(int n, PcVector v) { pc.vectors[n & 0xFF] = v; }

PcCpu pc_cpu;

void pc_poll_full() { poll(false, false); }
void pc_poll_clock() { poll(false, true); }
void pc_idle() { poll(true, false); }

void pc_service() {
  if (pc.in_poll) return;
  pc.in_poll = true;
  uart_take_activity();
  service();
  deliver();
  pc.in_poll = false;
}

uint32_t pc_bios_ticks() { return pc.bios_ticks; }

uint64_t pc_tick_ms(uint32_t tick) {
  return pc.origin_ms + (uint64_t(tick) * kTickDen + kTickNum - 1) / kTickNum;
}

void pc_reset() {
  uart_reset();
  pc = PcState{};
  for (int irq = 0; irq < 16; irq++) pc.vectors[irq_vector(irq)] = bios_dummy;
  pc.vectors[kTickVector] = bios_tick;
  pc.pic[0].mask = kBootMask1;
  pc.pic[1].mask = kBootMask2;
  pc_cpu = PcCpu{true, false, 0};
  pc.current_irq = -1;
  pc.origin_ms = clock_ms();
}

namespace {
// The table starts out as pc_reset() leaves it.
struct PcBoot {
  PcBoot() { pc_reset(); }
} boot;
}  // namespace
