// platform/pc_uart.h -- how the virtual UART cards and the rest of the PC
// reach each other (private to platform/pc.cpp and platform/uart.cpp).
// pc_uart_inb/pc_uart_outb live with the cards, the most used addresses;
// the others go to the interrupt controllers.
#pragma once
#include <cstdint>

uint8_t pic_inb(uint16_t port);     // 0xFF for an address nothing answers
void pic_outb(uint16_t port, uint8_t value);
unsigned uart_requests();     // IRQ lines asserted by the cards, one bit each
bool uart_service();          // bytes and modem lines moved to and from the backends
bool uart_refill();           // empty receive FIFOs refilled from what the lines hold
bool uart_flush_finished();   // output sent on once the driver stopped adding to it
bool uart_take_activity();    // data registers used since the last call
bool uart_tx_stalled();       // a transmit FIFO is full
void uart_watch();            // descriptors to wake on, for clock_idle()
void uart_reset();
