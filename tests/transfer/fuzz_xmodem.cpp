// tests/transfer/fuzz_xmodem.cpp -- fuzz target for the XMODEM/YMODEM
// receiver.  The first byte chooses the protocol (0 XMODEM checksum, 1
// XMODEM CRC, 2 XMODEM-1K, 3 YMODEM batch, by its value modulo 4); the rest
// is what the sender sends.  The single-file protocols receive into
// "in.bin", YMODEM takes the names its block 0 gives.
//
// Seeds in tests/transfer/fuzz/xmodem; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_scratch.h"
#include "tests/transfer/fuzz_receive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int kCodes[] = {0, 1, 2, 5};
  int code = kCodes[data[0] % 4];
  fuzz_receive(code, code == 5 ? "" : "in.bin", data + 1, size - 1);
  return 0;
}
