// tests/transfer/fuzz_zmodem.cpp -- fuzz target for the ZMODEM receiver:
// the input is what the sender sends, from its first header to its last
// "OO" (or wherever it stops).
//
// Seeds in tests/transfer/fuzz/zmodem; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_scratch.h"
#include "tests/transfer/fuzz_receive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_receive(4, "", data, size);
  return 0;
}
