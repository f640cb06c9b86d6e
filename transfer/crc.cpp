// transfer/crc.cpp
#include "transfer/crc.h"

namespace {

// CRC-32 eight bytes at a time: slice k gives the effect of a byte followed
// by k zero bytes, so eight lookups replace eight dependent steps.
using Slices = std::array<std::array<uint32_t, 256>, 8>;

constexpr Slices crc32_make_slices() {
  Slices t{};
  t[0] = crc32_table;
  for (int k = 1; k < 8; k++)
    for (unsigned i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Slices kSlices = crc32_make_slices();
static_assert(kSlices[1][1] == (crc32_table[1] >> 8 ^ crc32_table[crc32_table[1] & 0xFF]));

inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint16_t crc16_block(uint16_t crc, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; i++) crc = crc16_update(crc, data[i]);
  return crc;
}

uint32_t crc32_block(uint32_t crc, const uint8_t* data, size_t n) {
  for (; n >= 8; n -= 8, data += 8) {
    uint32_t lo = crc ^ le32(data), hi = le32(data + 4);
    crc = kSlices[7][lo & 0xFF] ^ kSlices[6][lo >> 8 & 0xFF] ^ kSlices[5][lo >> 16 & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][hi >> 8 & 0xFF] ^
          kSlices[1][hi >> 16 & 0xFF] ^ kSlices[0][hi >> 24];
  }
  for (size_t i = 0; i < n; i++) crc = crc32_update(crc, data[i]);
  return crc;
}
