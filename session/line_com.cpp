// session/line_com.cpp -- the line table over the serial driver.
#include "serial/com.h"
#include "serial/modem.h"
#include "session/line.h"

namespace {

void com_put_byte(int byte) { com_put(byte); }

const HostLine kComLine = {com_rx_ready, com_get, com_put_byte, com_carrier,
                           com_flush_rx, com_flush_tx, line_hangup};

}  // namespace

const HostLine* line_ops_com() { return &kComLine; }
