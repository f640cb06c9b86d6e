// transfer/xmodem.cpp -- the per-port options and batch totals.
#include "transfer/xmodem.h"

#include "serial/com.h"

namespace {

constexpr int kPorts = 8;

struct XmodemState {
  TransferOptions options[kPorts];
  bool made[kPorts];
  BatchTotals totals[kPorts];
};

XmodemState xm;

int port_index(int port) { return port >= 0 && port < kPorts ? port : 0; }

}  // namespace

TransferOptions* transfer_options_get() {
  int p = port_index(com_get_port());
  if (!xm.made[p]) {
    xm.options[p] = TransferOptions{};
    xm.options[p].window = 4;
    xm.made[p] = true;
  }
  return &xm.options[p];
}

BatchTotals batch_totals_get(int port) { return xm.totals[port_index(port)]; }

void batch_totals_set(int port, uint16_t files_left, uint32_t bytes_left) {
  xm.totals[port_index(port)] = BatchTotals{files_left, bytes_left};
}

void xmodem_reset() { xm = XmodemState{}; }
