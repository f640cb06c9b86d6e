// serial/com_isr.cpp -- the common interrupt handler, storing received bytes,
// the transmitter and receive flow control.
#include "serial/com.h"
#include "serial/com_port.h"

namespace {

constexpr uint8_t kXon = 0x11, kXoff = 0x13, kEtx = 0x03, kVt = 0x0B;

void flow_hold(ComPort* p) {
  if (p->mode & kFlowRtsReceive) {
    p->state |= kRtsDropped;
    p->rx_released = false;
    pc_outb(p->mcr, uint8_t(pc_inb(p->mcr) & ~0x02));
  }
  if (p->mode & kFlowXonReceive) p->state |= kXoffWanted;
}

void store(ComPort* p) {
  uint8_t b = pc_inb(p->base);
  if (p->mode & (kFlowXonTransmit | kFlowCancelTrap)) {
    uint8_t c = b & 0x7F;
    if (p->mode & kFlowXonTransmit) {
      if (c == kXoff) {
        p->state |= kHeldByXoff;
        timer_set(p->xoff_timer, com.xoff_tenths);
        return;
      }
      if (c == kXon) {
        p->state &= uint8_t(~kHeldByXoff);
        pc_outb(p->ier, 0x0F);
        if (pc_inb(p->lsr) & 0x20) com_transmit(p, false);
        return;
      }
    }
    if ((p->mode & kFlowCancelTrap) && (c == kEtx || c == kVt)) return;
  }
  ComRing& r = p->rx;
  unsigned next = r.head + 1 == r.size ? 0 : r.head + 1;
  if (next == r.tail) {
    p->errors |= kLineOverflow;
    flow_hold(p);
  } else {
    r.head = next;
    r.buf[next] = b;
    if (++r.count == r.high) flow_hold(p);
  }
  if (p->state & (kXonWanted | kXoffWanted)) com_transmit(p, false);
}

// Drains the receive FIFO.  Without XON/XOFF transmit flow and the cancel
// trap every byte is stored as it is, so the FIFO is read with string input
// straight into the ring, a run at a time.  A full ring loses what the FIFO
// still holds and notes the overflow.
void receive(ComPort* p) {
  uint8_t lsr;
  if (p->mode & (kFlowXonTransmit | kFlowCancelTrap)) {
    do {
      store(p);
      lsr = pc_inb(p->lsr);
      p->errors |= lsr & 0x1C;
    } while (lsr & 0x01);
    return;
  }
  ComRing& r = p->rx;
  do {
    unsigned start = r.head + 1 == r.size ? 0 : r.head + 1;
    unsigned run = r.size - 1 - r.count;
    if (run > r.size - start) run = r.size - start;
    if (run == 0) {
      uint8_t lost[256];
      if (pc_insb(p->base, lost, sizeof lost) == 0) break;
      p->errors |= kLineOverflow;
      flow_hold(p);
    } else {
      unsigned k = pc_insb(p->base, r.buf + start, run);
      if (k == 0) break;
      unsigned before = r.count;
      r.head = start + k - 1;
      r.count += k;
      if (before < r.high && r.count >= r.high) flow_hold(p);
    }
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
