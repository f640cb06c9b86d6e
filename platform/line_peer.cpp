// platform/line_peer.cpp -- the in-process far end that tests drive by hand.
#include <algorithm>
#include <cstring>

#include "platform/line.h"

namespace {

LinePeer* peer(void* self) { return static_cast<LinePeer*>(self); }

unsigned peer_read(void* self, uint8_t* buf, unsigned max) {
  LinePeer* p = peer(self);
  if (p->sent == p->to_uart.size() && p->on_drained) p->on_drained(p);
  size_t n = std::min<size_t>(max, p->to_uart.size() - p->sent);
  memcpy(buf, p->to_uart.data() + p->sent, n);
  p->sent += n;
  return unsigned(n);
}

unsigned peer_write(void* self, const uint8_t* buf, unsigned n) {
  LinePeer* p = peer(self);
  unsigned k = std::min(n, p->accept);
  p->from_uart.append(reinterpret_cast<const char*>(buf), k);
  return k;
}

void peer_control(void* self, unsigned mcr) {
  LinePeer* p = peer(self);
  p->mcr = mcr;
  if (p->on_control) p->on_control(p);
}

void peer_format(void* self, unsigned divisor, unsigned lcr) {
  LinePeer* p = peer(self);
  if ((lcr & 0x40) && !(p->lcr & 0x40)) p->breaks++;
  p->divisor = divisor;
  p->lcr = lcr;
}

unsigned peer_status(void* self) { return peer(self)->lines; }
void peer_watch(void*, bool, bool) {}
void peer_close(void* self) { peer(self)->open = false; }

const LineOps kPeerOps = {peer_read, peer_write, peer_control, peer_format,
                          peer_status, peer_watch, peer_close};

}  // namespace

int line_open_peer(LinePeer* p, Line* out) {
  p->open = true;
  *out = Line{&kPeerOps, p};
  return 1;
}
