// transfer/zframe.cpp
#include "transfer/zframe.h"

#include <array>

#include "platform/ascii.h"
#include "transfer/crc.h"

namespace {

// Per byte: 0 sent as it is, 1 always escaped, 2 escaped after '@' (CR).
constexpr std::array<uint8_t, 256> make_escapes(bool escape_ctl) {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; c++) {
    unsigned low = c & 0x7F;
    if (c == kZDle || low == 0x10 || low == kXon || low == kXoff)
      t[c] = 1;
    else if ((c & 0x60) == 0 && escape_ctl)
      t[c] = 1;
    else if (low == 0x0D)
      t[c] = 2;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kEscapes[2] = {make_escapes(false), make_escapes(true)};
static_assert(kEscapes[0][0x98] == 0 && kEscapes[1][0x98] == 1 && kEscapes[0][0x8D] == 2);

// Per byte on input: 1 when it stands for itself in a subpacket (not ZDLE,
// not XON or XOFF with either parity, and no control character when those
// come escaped).
constexpr std::array<uint8_t, 256> make_plain(bool escape_ctl) {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; c++) {
    unsigned low = c & 0x7F;
    t[c] = !(c == kZDle || low == kXon || low == kXoff || (escape_ctl && (c & 0x60) == 0));
  }
  return t;
}

constexpr std::array<uint8_t, 256> kPlain[2] = {make_plain(false), make_plain(true)};
static_assert(kPlain[0][0x98] == 1 && kPlain[1][0x98] == 0 && kPlain[0][0x91] == 0);

constexpr char kHex[] = "0123456789abcdef";

inline void put(ZWriter* w, uint8_t c) {
  uint8_t kind = kEscapes[w->escape_ctl][c];
  if (kind == 1 || (kind == 2 && (w->last & 0x7F) == '@')) {
    w->buf[w->n++] = kZDle;
    c ^= 0x40;
  }
  w->buf[w->n++] = c;
  w->last = c;
}

void put_crc16(ZWriter* w, uint16_t crc) {
  put(w, uint8_t(crc >> 8));
  put(w, uint8_t(crc));
}

void put_crc32(ZWriter* w, uint32_t crc) {
  crc = ~crc;
  for (int i = 0; i < 4; i++) put(w, uint8_t(crc >> (8 * i)));
}

// The two check values of data subpackets, as the loops below use them.
struct Crc16Step {
  static constexpr int kBytes = 2;
  uint16_t v = 0;
  void add(uint8_t b) { v = crc16_update(v, b); }
  void add(const uint8_t* p, size_t n) { v = crc16_block(v, p, n); }
  void put(ZWriter* w) const { put_crc16(w, v); }
  bool matches(const uint8_t* got) const { return (got[0] << 8 | got[1]) == v; }
};

struct Crc32Step {
  static constexpr int kBytes = 4;
  uint32_t v = 0xFFFFFFFFu;
  void add(uint8_t b) { v = crc32_update(v, b); }
  void add(const uint8_t* p, size_t n) { v = crc32_block(v, p, n); }
  void put(ZWriter* w) const { put_crc32(w, v); }
  bool matches(const uint8_t* got) const {
    return (uint32_t(got[0]) | uint32_t(got[1]) << 8 | uint32_t(got[2]) << 16 |
            uint32_t(got[3]) << 24) == ~v;
  }
};

void put_hex(ZWriter* w, uint8_t c) {
  zframe_raw(w, uint8_t(kHex[c >> 4]));
  zframe_raw(w, uint8_t(kHex[c & 15]));
}

inline int raw_get(ZReader* r, unsigned tenths) {
  XLineWindow& w = *r->in;
  if (w.next != w.end) return *w.next++;
  return r->more(r->ctx, tenths);
}

// The next data byte with escapes undone, a frame end as 0x100 | end, or
// an error.
int zdl_get(ZReader* r) {
  int c;
  for (;;) {
    c = raw_get(r, r->timeout);
    if (c < 0) return c;
    if (c == kZDle) break;
    if ((c & 0x7F) == kXon || (c & 0x7F) == kXoff) continue;
    if (r->escape_ctl && (c & 0x60) == 0) continue;
    return c;
  }
  int cans = 1;
  for (;;) {
    c = raw_get(r, r->timeout);
    if (c < 0) return c;
    if (c == kZDle) {
      if (++cans >= 5) return kZCancelled;
      continue;
    }
    if ((c & 0x7F) == kXon || (c & 0x7F) == kXoff) continue;
    if (r->escape_ctl && (c & 0x60) == 0) continue;
    switch (c) {
      case ZCRCE:
      case ZCRCG:
      case ZCRCQ:
      case ZCRCW:
        return 0x100 | c;
      case 'l':
        return 0x7F;
      case 'm':
        return 0xFF;
      default:
        break;
    }
    if ((c & 0x60) == 0x40) return c ^ 0x40;
    return kZBadEscape;
  }
}

// Moves the plain bytes at the front of the reader's window, at most
// `room`, to out; returns how many.
size_t take_plain(ZReader* r, uint8_t* out, size_t room) {
  XLineWindow& w = *r->in;
  const std::array<uint8_t, 256>& plain = kPlain[r->escape_ctl];
  const uint8_t* p = w.next;
  const uint8_t* end = size_t(w.end - p) < room ? w.end : p + room;
  while (p != end && plain[*p]) *out++ = *p++;
  size_t n = size_t(p - w.next);
  w.next = p;
  return n;
}

int hex_digit(ZReader* r) {
  for (;;) {
    int c = raw_get(r, r->timeout);
    if (c < 0) return c;
    c &= 0x7F;
    if (c == kXon || c == kXoff) continue;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return kZBadHeaderCrc;
  }
}

int read_hex_header(ZReader* r, uint8_t hdr[4]) {
  uint8_t b[7];
  for (int i = 0; i < 7; i++) {
    int hi = hex_digit(r);
    if (hi < 0) return hi;
    int lo = hex_digit(r);
    if (lo < 0) return lo;
    b[i] = uint8_t(hi << 4 | lo);
  }
  if (crc16_block(0, b, 7) != 0) return kZBadHeaderCrc;
  // The CR LF after the header.
  int c = raw_get(r, 1);
  if (c >= 0 && (c & 0x7F) == '\r') raw_get(r, 1);
  for (int i = 0; i < 4; i++) hdr[i] = b[1 + i];
  r->header_crc32 = false;
  return b[0];
}

int read_binary_header(ZReader* r, uint8_t hdr[4], bool crc32) {
  uint8_t b[9];
  int n = crc32 ? 9 : 7;
  for (int i = 0; i < n; i++) {
    int c = zdl_get(r);
    if (c < 0) return c;
    if (c & 0x100) return kZBadHeaderCrc;
    b[i] = uint8_t(c);
  }
  if (crc32) {
    Crc32Step crc;
    for (int i = 0; i < 5; i++) crc.add(b[i]);
    if (!crc.matches(b + 5)) return kZBadHeaderCrc;
  } else if (crc16_block(0, b, 7) != 0) {
    return kZBadHeaderCrc;
  }
  for (int i = 0; i < 4; i++) hdr[i] = b[1 + i];
  r->header_crc32 = crc32;
  return b[0];
}

template <typename Crc>
void write_data(ZWriter* w, const uint8_t* data, size_t n, int end) {
  Crc crc;
  crc.add(data, n);
  for (size_t i = 0; i < n; i++) put(w, data[i]);
  zframe_raw(w, kZDle);
  zframe_raw(w, uint8_t(end));
  crc.add(uint8_t(end));
  crc.put(w);
}

template <typename Crc>
int read_data(ZReader* r, uint8_t* buf, size_t max, size_t* len) {
  Crc crc;
  size_t n = 0;
  int c;
  for (;;) {
    size_t run = take_plain(r, buf + n, max - n);   // the common case, straight from the ring
    crc.add(buf + n, run);
    n += run;
    if ((c = zdl_get(r)) < 0 || (c & 0x100)) break;
    if (n == max) return *len = n, kZTooLong;
    buf[n++] = uint8_t(c);
    crc.add(uint8_t(c));
  }
  *len = n;
  if (c < 0) return c;
  int end = c & 0xFF;
  crc.add(uint8_t(end));
  uint8_t got[Crc::kBytes];
  for (uint8_t& g : got) {
    int b = zdl_get(r);
    if (b < 0) return b;
    if (b & 0x100) return kZBadDataCrc;
    g = uint8_t(b);
  }
  return crc.matches(got) ? end : kZBadDataCrc;
}

}  // namespace

const char* zframe_error_text(int error) {
  switch (error) {
    case kZTimeout: return "Time out";
    case kZNoCarrier: return "Lost carrier";
    case kZCancelled: return "Cancelled by remote";
    case kZBadEscape: return "Got bad escape sequence";
    case kZGarbage: return "Garbage count exceeded";
    case kZBadHeaderCrc: return "Bad header CRC";
    case kZBadDataCrc: return "Bad data CRC";
    case kZTooLong: return "Data subpacket too long";
    default: return "Got ERROR";
  }
}

void zframe_writer_init(ZWriter* w, bool escape_ctl) {
  w->escape_ctl = escape_ctl;
  w->last = '@';   // so that a CR sent first is escaped
  w->n = 0;
}

void zframe_raw(ZWriter* w, uint8_t byte) {
  w->buf[w->n++] = byte;
  w->last = byte;
}

void zframe_hex_header(ZWriter* w, int type, const uint8_t hdr[4]) {
  uint8_t b[5] = {uint8_t(type), hdr[0], hdr[1], hdr[2], hdr[3]};
  zframe_raw(w, kZPad);
  zframe_raw(w, kZPad);
  zframe_raw(w, kZDle);
  zframe_raw(w, 'B');
  for (uint8_t c : b) put_hex(w, c);
  uint16_t crc = crc16_block(0, b, 5);
  put_hex(w, uint8_t(crc >> 8));
  put_hex(w, uint8_t(crc));
  zframe_raw(w, '\r');
  zframe_raw(w, '\n');
  if (type != ZACK && type != ZFIN) zframe_raw(w, kXon);
}

void zframe_bin_header(ZWriter* w, int type, const uint8_t hdr[4], bool crc32) {
  uint8_t b[5] = {uint8_t(type), hdr[0], hdr[1], hdr[2], hdr[3]};
  zframe_raw(w, kZPad);
  zframe_raw(w, kZDle);
  zframe_raw(w, crc32 ? 'C' : 'A');
  for (uint8_t c : b) put(w, c);
  if (crc32)
    put_crc32(w, crc32_block(0xFFFFFFFFu, b, 5));
  else
    put_crc16(w, crc16_block(0, b, 5));
}

void zframe_data(ZWriter* w, const uint8_t* data, size_t n, int end, bool crc32) {
  if (crc32)
    write_data<Crc32Step>(w, data, n, end);
  else
    write_data<Crc16Step>(w, data, n, end);
}

int zframe_read_header(ZReader* r, uint8_t hdr[4]) {
  unsigned garbage = 0;
  int cans = 0;
  int c = raw_get(r, r->timeout);
  for (;;) {
    if (c < 0) return c;
    if (c == kZDle) {
      if (++cans >= 5) return kZCancelled;
      c = raw_get(r, 1);   // CAN then k at once: the end of a stray subpacket
      if (c == ZCRCW) return kZBadEscape;
      if (c == kZTimeout) c = raw_get(r, r->timeout);
      continue;
    }
    cans = 0;
    if ((c & 0x7F) != kZPad) {
      if (++garbage > r->garbage_limit) return kZGarbage;
      c = raw_get(r, r->timeout);
      continue;
    }
    do c = raw_get(r, r->timeout);
    while ((c & 0x7F) == kZPad);
    if (c != kZDle) continue;   // looked at again from the top
    do c = raw_get(r, r->timeout);
    while (c >= 0 && ((c & 0x7F) == kXon || (c & 0x7F) == kXoff));
    if (c < 0) return c;
    switch (c & 0x7F) {
      case 'A': return read_binary_header(r, hdr, false);
      case 'B': return read_hex_header(r, hdr);
      case 'C': return read_binary_header(r, hdr, true);
      default: break;
    }
    if (++garbage > r->garbage_limit) return kZGarbage;
    c = raw_get(r, r->timeout);
  }
}

int zframe_read_data(ZReader* r, uint8_t* buf, size_t max, size_t* len) {
  if (r->header_crc32) return read_data<Crc32Step>(r, buf, max, len);
  return read_data<Crc16Step>(r, buf, max, len);
}
