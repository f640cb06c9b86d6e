// serial/com_port.h -- the driver's port records and the parts of the driver
// that the interrupt handler shares with the main line (private to serial/).
#pragma once
#include <cstdint>

#include "platform/pc.h"
#include "serial/timer.h"

constexpr int kComPorts = 8;

// Install state bits.
enum : uint8_t {
  kIrqWasEnabled = 0x01,
  kInstalled = 0x04,
  kRingMarker = 0x08,   // the last-installed port on its vector
  kVectorOwner = 0x10,  // the vector points at this port's entry
};

// Line state bits.
enum : uint8_t {
  kHeldByXoff = 0x01,
  kRtsDropped = 0x02,
  kXoffWanted = 0x04,
  kXonWanted = 0x08,
  kXoffSent = 0x10,
  kBreakActive = 0x20,
};

// head is the last byte written, tail the last byte read; at most size - 1
// bytes are held.
struct ComRing {
  uint8_t* buf;
  unsigned head, tail, size, count, low, high;
};

struct ComPort {
  uint8_t number;
  uint8_t vector;
  uint16_t pic_mask_port, pic_cmd_port;
  uint8_t enable_mask;     // the complement of the IRQ's bit in its 8259
  uint8_t irq_line;        // 0-7 within its 8259
  uint16_t base, ier, iir, lcr, mcr, lsr, msr;
  ComPort* next;           // ring of the installed ports on one vector
  ComPort* prev;
  PcVector saved_vector;
  TimerRoutine resume;
  TimerHandle xoff_timer;
  uint8_t mode, state, install, errors, last_msr, tx_mask;
  uint8_t saved_lcr, saved_dll, saved_dlm, saved_mcr, saved_ier;
  ComRing rx, tx;
  unsigned baud;
  bool rx_released;   // RTS and OUT2 are up and no XOFF of ours is out: nothing to release
};

struct ComState {
  ComPort ports[kComPorts];
  int current;
  ComPort* live;      // the current port while it is installed, else null
  bool timers_ready;
  unsigned xoff_tenths;
  uint8_t carrier_mask;
};

extern ComState com;
extern const PcVector com_entries[kComPorts];   // each port's interrupt entry

// Runs the transmitter; from_main starts at re-arming the transmitter-empty
// interrupt.  Call with interrupts disabled.
void com_transmit(ComPort* p, bool from_main);
// Lets the far end send again (below the low-water mark).  Interrupts off.
void com_release_receive(ComPort* p);
// The XOFF timer ran out.
void com_xoff_expired(ComPort* p);
