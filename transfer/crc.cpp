// transfer/crc.cpp
#include "transfer/crc.h"

uint16_t crc16_block(uint16_t crc, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; i++) crc = crc16_update(crc, data[i]);
  return crc;
}

uint32_t crc32_block(uint32_t crc, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; i++) crc = crc32_update(crc, data[i]);
  return crc;
}
