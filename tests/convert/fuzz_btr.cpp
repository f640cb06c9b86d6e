// tests/convert/fuzz_btr.cpp -- fuzz target for the reader of the record
// manager's files: the input is the file, of any length and content.  It
// is opened, and every operation is put to it along every key: whatever
// the bytes, the reader answers with a status and stays inside the file
// and its buffers.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/btr.h"
#include "tests/support/fuzz_scratch.h"

namespace {

constexpr int kMaxSteps = 3000;

struct Probe {
  BtrPosition pos;
  uint8_t key[kBtrKeyBufLen + 1];
  uint8_t data[4096];
  uint16_t len;

  int call(int op, int k, uint16_t room = sizeof data) {
    len = room;
    int st = btr_call(op, pos, data, &len, key, k);
    fuzz_check(len <= room);
    return st;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen("FUZZ.DAT", "wb");
  fuzz_check(f != nullptr);
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  btr_reset();
  static Probe p;
  memset(p.key, 0, sizeof p.key);
  strcpy(reinterpret_cast<char*>(p.key), "FUZZ.DAT");
  if (p.call(kBtrOpen, 0) != kBtrOk) {
    fuzz_check(*btr_reason() != '\0');
    return 0;
  }
  for (int k = 0; k < 25; k++) {
    int steps = 0;
    for (int st = p.call(kBtrGetFirst, k); st == kBtrOk && steps < kMaxSteps; st = p.call(kBtrGetNext, k)) steps++;
    if (p.call(kBtrGetLast, k, 7) == kBtrOk || p.call(kBtrGetLast, k) == kBtrOk) {
      uint8_t at[4];
      fuzz_check(p.call(kBtrGetPosition, k) == kBtrOk);
      memcpy(at, p.data, 4);
      memcpy(p.data, at, 4);
      fuzz_check(p.call(kBtrGetDirect, k) == kBtrOk);
    }
    // Key values and positions taken from the input itself.
    for (size_t off = 0; off + 8 <= size && off < 64; off += 8) {
      memset(p.key, 0, sizeof p.key);
      memcpy(p.key, data + off, 8);
      p.call(kBtrKeyEqual, k);
      p.call(kBtrKeyGreaterEq, k);
      p.call(kBtrGetNext, k);
      memcpy(p.data, data + size - 4 - off, 4);
      p.call(kBtrGetDirect, k);
    }
    p.call(kBtrKeyFirst, k);
  }
  fuzz_check(p.call(kBtrClose, 0) == kBtrOk);
  return 0;
}
