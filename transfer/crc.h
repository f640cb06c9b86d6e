// transfer/crc.h -- the two table-driven check values of the transfers.
//
// CRC-16: polynomial 0x1021, initial value 0, no reflection, sent high
// byte first (the block check of the XMODEM family and the ZMODEM CRC-16
// headers).  CRC-32: reflected polynomial 0xEDB88320; ZMODEM starts it at
// 0xFFFFFFFF and sends the complement, low byte first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

uint16_t crc16_block(uint16_t crc, const uint8_t* data, size_t n);
uint32_t crc32_block(uint32_t crc, const uint8_t* data, size_t n);

// ---- tables and the per-byte steps (inline: they run once per byte) ----

constexpr std::array<uint16_t, 256> crc16_make_table() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; i++) {
    unsigned c = i << 8;
    for (int k = 0; k < 8; k++) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = uint16_t(c);
  }
  return t;
}

constexpr std::array<uint32_t, 256> crc32_make_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}

inline constexpr std::array<uint16_t, 256> crc16_table = crc16_make_table();
inline constexpr std::array<uint32_t, 256> crc32_table = crc32_make_table();
static_assert(crc16_table.size() == 256 && crc16_table[1] == 0x1021);
static_assert(crc32_table.size() == 256 && crc32_table[1] == 0x77073096u);

inline uint16_t crc16_update(uint16_t crc, uint8_t byte) {
  return uint16_t((crc << 8) ^ crc16_table[uint8_t((crc >> 8) ^ byte)]);
}
inline uint32_t crc32_update(uint32_t crc, uint8_t byte) {
  return crc32_table[uint8_t(crc ^ byte)] ^ (crc >> 8);
}
