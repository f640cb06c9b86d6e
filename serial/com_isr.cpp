// serial/com_isr.cpp -- the common interrupt handler, storing received bytes,
// the transmitter and receive flow control.
#include <cstring>

#include "platform/ascii.h"
#include "serial/com.h"
#include "serial/com_port.h"

namespace {

void flow_hold(ComPort* p) {
  if (p->mode & kFlowRtsReceive) {
    p->state |= kRtsDropped;
    p->rx_released = false;
    pc_outb(p->mcr, uint8_t(pc_inb(p->mcr) & ~0x02));
  }
  if (p->mode & kFlowXonReceive) p->state |= kXoffWanted;
}

// Stores a run of received bytes; what does not fit is lost and noted as
// an overflow.  The far end is held when the count reaches the high-water
// mark.
void store_run(ComPort* p, const uint8_t* src, unsigned n) {
  ComRing& r = p->rx;
  while (n != 0) {
    unsigned start = r.head + 1 == r.size ? 0 : r.head + 1;
    unsigned run = r.size - 1 - r.count;
    if (run > r.size - start) run = r.size - start;
    if (run > n) run = n;
    if (run == 0) {
      p->errors |= kLineOverflow;
      flow_hold(p);
      return;
    }
    memcpy(r.buf + start, src, run);
    unsigned before = r.count;
    r.head = start + run - 1;
    r.count += run;
    if (before < r.high && r.count >= r.high) flow_hold(p);
    src += run;
    n -= run;
  }
}

// The bytes the mode takes out of the stream, whatever their bit 7: XON and
// XOFF for transmit flow (0x11 and 0x13: the byte AND 0x7D is 0x11), ETX
// and VT for the cancel trap (0x03 and 0x0B: AND 0x77 is 0x03).
struct Taken {
  bool flow, trap;
};

inline bool is_taken(Taken t, uint8_t b) {
  return (t.flow && (b & 0x7D) == kXon) || (t.trap && (b & 0x77) == kEtx);
}

// Bytes that are 0 in v get their bit 7 set (and maybe some above the
// first such byte: a hint to look closer, never a miss).
inline uint64_t zero_bytes(uint64_t v) {
  return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// The index of the first taken byte in s[from, n), or n; eight bytes at
// a time while none is near.
unsigned next_taken(Taken t, const uint8_t* s, unsigned from, unsigned n) {
  unsigned i = from;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    uint64_t hit = 0;
    if (t.flow) hit |= zero_bytes((w & 0x7D7D7D7D7D7D7D7Dull) ^ 0x1111111111111111ull);
    if (t.trap) hit |= zero_bytes((w & 0x7777777777777777ull) ^ 0x0303030303030303ull);
    if (hit) break;
  }
  for (; i < n; i++) {
    if (is_taken(t, s[i])) return i;
  }
  return n;
}

// A byte taken out: XOFF holds output (until XON or the time-out), XON
// releases it, ETX and VT are dropped.
void take_byte(ComPort* p, uint8_t c) {
  if (!(p->mode & kFlowXonTransmit)) return;
  if (c == kXoff) {
    p->state |= kHeldByXoff;
    timer_set(p->xoff_timer, com.xoff_tenths);
  } else if (c == kXon) {
    p->state &= uint8_t(~kHeldByXoff);
    pc_outb(p->ier, 0x0F);
    if (pc_inb(p->lsr) & 0x20) com_transmit(p, false);
  }
}

// Drains the receive FIFO a FIFO's worth at a time with string input, and
// stores the runs between the bytes the mode takes out.
void receive(ComPort* p) {
  uint8_t chunk[kUartRxFifo];
  uint8_t lsr;
  do {
    unsigned n = pc_insb(p->base, chunk, sizeof chunk);
    const Taken t = {(p->mode & kFlowXonTransmit) != 0, (p->mode & kFlowCancelTrap) != 0};
    unsigned from = 0;
    if (t.flow || t.trap) {
      for (unsigned i; (i = next_taken(t, chunk, from, n)) < n; from = i + 1) {
        store_run(p, chunk + from, i - from);
        take_byte(p, chunk[i] & 0x7F);
      }
    }
    store_run(p, chunk + from, n - from);
    if (p->state & (kXonWanted | kXoffWanted)) com_transmit(p, false);
    lsr = pc_inb(p->lsr);
    p->errors |= lsr & 0x1C;
  } while (lsr & 0x01);
}

void after_tx_empty(ComPort* p) {
  uint8_t lsr = pc_inb(p->lsr);
  p->errors |= lsr & 0x1C;
  if (lsr & 0x20) com_transmit(p, false);
}

// One interrupt of one port, chosen by IIR bits 1-2.
void service(ComPort* p, uint8_t iir) {
  switch (iir & 0x06) {
    case 0x04:
      receive(p);
      break;
    case 0x06: {
      uint8_t lsr = pc_inb(p->lsr);
      p->errors |= lsr & 0x1C;
      if (lsr & 0x01) receive(p);
      break;
    }
    case 0x00:
      p->last_msr = pc_inb(p->msr);
      after_tx_empty(p);
      break;
    default:
      after_tx_empty(p);
      break;
  }
}

// Passes run from the vector's owner to its ring marker, and repeat until
// one finds nothing pending on any port of the vector.
void handler(ComPort* p) {
  int work = 0;
  for (;;) {
    pc_outb(p->pic_cmd_port, uint8_t(0x60 | p->irq_line));
    if (p->install & kVectorOwner) work = 0;
    uint8_t iir = pc_inb(p->iir);
    if (!(iir & 0x01)) {
      service(p, iir);
      work++;
    }
    if ((p->install & kRingMarker) && work == 0) return;
    if (!p->next) return;
    p = p->next;
  }
}

template <int N>
void entry() {
  handler(&com.ports[N]);
}

}  // namespace

const PcVector com_entries[kComPorts] = {entry<0>, entry<1>, entry<2>, entry<3>,
                                         entry<4>, entry<5>, entry<6>, entry<7>};

void com_transmit(ComPort* p, bool from_main) {
  if (from_main) {
    pc_outb(p->ier, 0x0F);
    if (!(pc_inb(p->lsr) & 0x20)) return;
  }
  p->last_msr = pc_inb(p->msr);
  if (((p->last_msr | 0x80) & p->tx_mask) == 0) return;
  if (p->state & kBreakActive) return;
  if (p->state & (kXonWanted | kXoffWanted)) {
    // A full holding register would lose the flow character: leave it
    // wanted, the coming transmitter-empty interrupt sends it.
    if (!from_main && !(pc_inb(p->lsr) & 0x20)) return;
    if (p->state & kXonWanted) {
      pc_outb(p->base, kXon);
    } else {
      pc_outb(p->base, kXoff);
      p->state |= kXoffSent;
      p->rx_released = false;
    }
    p->state &= uint8_t(~(kXonWanted | kXoffWanted));
    return;
  }
  if ((p->state & kHeldByXoff) || p->tx.count == 0) return;
  ComRing& r = p->tx;
  uint8_t lsr = pc_inb(p->lsr);
  p->errors |= lsr & 0x1C;
  while (r.count != 0 && (lsr & 0x20)) {
    unsigned start = r.tail + 1 == r.size ? 0 : r.tail + 1;
    unsigned run = r.count < r.size - start ? r.count : r.size - start;
    unsigned k = pc_outsb(p->base, r.buf + start, run);
    if (k == 0) return;
    r.tail = start + k - 1;
    r.count -= k;
    if (k < run) return;
    lsr = pc_inb(p->lsr);
    p->errors |= lsr & 0x1C;
  }
}

void com_release_receive(ComPort* p) {
  uint8_t mcr = pc_inb(p->mcr);
  if ((mcr & 0x0A) != 0x0A) pc_outb(p->mcr, uint8_t(mcr | 0x0A));
  p->state &= uint8_t(~kRtsDropped);
  p->rx_released = true;
  if (p->state & kXoffSent) {
    p->state &= uint8_t(~kXoffSent);
    p->state |= kXonWanted;
    com_transmit(p, true);
  }
}

void com_xoff_expired(ComPort* p) {
  if (!(p->install & kInstalled) || !(p->state & kHeldByXoff)) return;
  p->state &= uint8_t(~kHeldByXoff);
  com_transmit(p, true);
}
