// transfer/zframe.h -- ZMODEM framing: escaping, hex and binary headers,
// data subpackets and their CRCs, in both directions.
//
// The writer encodes into its own buffer, which the engine then puts on the
// line; the reader takes bytes from a source function, so both can be run
// against a buffer in tests.  Header bytes are ZP0..ZP3 (a position, low
// byte first), which are also ZF3..ZF0 (flags: ZF0 is hdr[3]).
//
//   hex header     * * ZDLE B  type+4 bytes+CRC-16 as lower-case hex  CR LF [XON]
//   binary header  * ZDLE A  type, 4 bytes, CRC-16 (high first), escaped
//                  * ZDLE C  type, 4 bytes, CRC-32 (low first), escaped
//   subpacket      data (escaped) ZDLE end CRC(data+end) (escaped)
#pragma once
#include <cstddef>
#include <cstdint>

#include "transfer/line_io.h"

enum ZFrameType : int {
  ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS, ZDATA, ZEOF,
  ZFERR, ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND,
};

constexpr uint8_t kZPad = '*', kZDle = 0x18;
enum ZFrameEnd : int { ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k' };

// ZRINIT flags (ZF0) and the ZSINIT flag.
enum : uint8_t { CANFDX = 0x01, CANOVIO = 0x02, CANBRK = 0x04, CANFC32 = 0x20, ESCCTL = 0x40 };

// Reader results below 0.  kZTimeout and kZNoCarrier match the line's.
enum ZReadError : int {
  kZTimeout = -1, kZNoCarrier = -2, kZCancelled = -3, kZBadEscape = -4, kZGarbage = -5,
  kZBadHeaderCrc = -6, kZBadDataCrc = -7, kZTooLong = -8,
};
const char* zframe_error_text(int error);

struct ZWriter {
  bool escape_ctl;   // escape every control character
  uint8_t last;      // the byte last put on the wire (CR after '@' is escaped)
  size_t n;
  uint8_t buf[2 * 1024 + 64];
};
void zframe_writer_init(ZWriter* w, bool escape_ctl);
void zframe_hex_header(ZWriter* w, int type, const uint8_t hdr[4]);
void zframe_bin_header(ZWriter* w, int type, const uint8_t hdr[4], bool crc32);
void zframe_data(ZWriter* w, const uint8_t* data, size_t n, int end, bool crc32);  // n <= 1024
void zframe_raw(ZWriter* w, uint8_t byte);   // unescaped

// The reader takes bytes from a window [next, end) and calls `more` when it
// is used up; `more` returns the next byte (refilling the window as it
// likes) or kZTimeout / kZNoCarrier.  On the line the window is the
// driver's receive ring (transfer/line_io.h); tests use a buffer.
using ZMore = int (*)(void* ctx, unsigned tenths);

struct ZReader {
  XLineWindow* in;
  ZMore more;
  void* ctx;
  bool escape_ctl;         // drop unescaped control characters
  unsigned timeout;        // tenths of a second per byte
  unsigned garbage_limit;  // bytes skipped while looking for a header
  bool header_crc32;       // the last header came with CRC-32
};
// A header's type (>= 0, hdr filled) or a ZReadError.
int zframe_read_header(ZReader* r, uint8_t hdr[4]);
// A subpacket of at most max bytes: its frame end (ZCRCE..ZCRCW) or a ZReadError.
int zframe_read_data(ZReader* r, uint8_t* buf, size_t max, size_t* len);

inline void zframe_pos(uint8_t hdr[4], uint32_t pos) {
  hdr[0] = uint8_t(pos);
  hdr[1] = uint8_t(pos >> 8);
  hdr[2] = uint8_t(pos >> 16);
  hdr[3] = uint8_t(pos >> 24);
}
inline uint32_t zframe_get_pos(const uint8_t hdr[4]) {
  return uint32_t(hdr[0]) | uint32_t(hdr[1]) << 8 | uint32_t(hdr[2]) << 16 |
         uint32_t(hdr[3]) << 24;
}
