// tests/vt/fuzz_vt.cpp -- fuzz target for the emulator: the input is what a
// host sends, byte by byte.  After every byte the cursor must be on the
// screen, the region inside it and the parameters within their bounds; the
// line width is 80 or 132.  Every fourth input also types its bytes as keys.
#include <cstdint>
#include <cstdlib>

#include "platform/video.h"
#include "vt/vt.h"

namespace {

size_t sent;

void count(int) { sent++; }

void check(bool ok) {
  if (!ok) abort();
}

void check_state() {
  const VtState& t = vt_state;
  check(t.width == 80 || t.width == kVtMaxWidth);
  check(t.line >= 1 && t.line <= kVtLines);
  check(t.col >= 1 && t.col <= t.width + 1);
  check(t.top >= 1 && t.top < t.bottom && t.bottom <= kVtLines);
  check(t.nparams >= 0 && t.nparams <= kVtMaxParams);
  check(video.cursor_row >= 0 && video.cursor_row < kVideoRows);
  check(video.cursor_col >= 0 && video.cursor_col < kVideoCols);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  video_reset();
  vt_state = VtState{};
  vt_set_send(count);
  vt_prepare();
  for (size_t i = 0; i < size; i++) {
    vt_feed(data[i]);
    check_state();
  }
  if (size >= 2 && data[0] % 4 == 0) {
    for (size_t i = 0; i + 1 < size; i += 2) vt_key(uint16_t(data[i] << 8 | data[i + 1]));
  }
  return 0;
}
