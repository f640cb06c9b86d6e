// serial/com.h -- the interrupt-driven serial port driver.
//
// Eight port records (0-7) with the PC defaults; the driver programs the
// UART registers, installs its interrupt entry on the port's vector (sharing
// it with other ports on the same line), and moves bytes between the UART
// and a receive and a transmit ring in the interrupt handler, with RTS/CTS
// and XON/XOFF flow control.  Operations without a port number act on the
// current port, the one installed last.  Misuse is fatal (exit code 3).
#pragma once
#include <cstdint>

// Flow-control mode bits for com_set_flow / com_get_flow.
enum : unsigned {
  kFlowRtsReceive = 0x01,   // drop RTS at the receive high-water mark
  kFlowXonTransmit = 0x02,  // a received XOFF holds output, XON releases it
  kFlowXonReceive = 0x04,   // send XOFF at the high-water mark, XON below low-water
  kFlowCancelTrap = 0x08,   // received ETX and VT are not stored
  kFlowCtsTransmit = 0x10,  // send only while CTS is on
};

// Line error bits gathered by the handler.
enum : unsigned {
  kLineOverflow = 0x02,
  kLineParity = 0x04,
  kLineFraming = 0x08,
  kLineBreak = 0x10,
};

void com_set_irq(int port, int irq);
void com_set_address(int port, const char* text);  // "COM1".."COM4" or a hex base
int com_install(int port, unsigned rx_size, unsigned tx_size);  // 1 ok, 0 no memory
void com_remove(int port);
void com_close_all();
void com_set_line(unsigned baud, int data_bits, int parity, int stop_bits);
unsigned com_set_format(unsigned lcr);  // returns the previous line-control bits (low 6)
unsigned com_get_baud();
int com_get_port();
void com_set_flow(unsigned mode);
unsigned com_get_flow();
int com_rx_ready();
int com_get();
void com_put(int byte);
void com_put_string(const char* text);
// Block forms of com_get and com_put for callers that move data in runs.
// com_rx_peek points at the received bytes that follow in one piece in the
// ring (0 when none came in after one idle poll, as com_rx_ready); they stay
// in the ring until com_rx_skip takes them.  com_write queues all n bytes,
// waiting for room.
unsigned com_rx_peek(const uint8_t** data);
void com_rx_skip(unsigned n);
void com_write(const uint8_t* src, unsigned n);
int com_tx_room();
unsigned com_tx_free();
int com_tx_empty();
// 1 when the UART's transmitter has sent everything on too: all that was
// queued is on the line.  Moves output on as com_tx_empty does.
int com_tx_sent();
void com_flush_rx();
void com_flush_tx();
int com_carrier();
void com_set_dtr(int on);
void com_send_break();
void com_set_xoff_timeout(unsigned tenths);
unsigned com_get_xoff_timeout();
void com_set_carrier_mask(unsigned mask);
unsigned com_get_carrier_mask();
unsigned com_line_errors();   // the gathered line error bits of the current port

// Test support: all eight records back to their defaults (ports must be removed).
void com_reset();
