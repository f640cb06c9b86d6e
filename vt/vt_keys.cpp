// vt/vt_keys.cpp -- PC keys as a VT100 keyboard sends them.
#include "platform/ascii.h"
#include "vt/vt.h"

namespace {

// Scan codes of the PC keys the table names.
enum : uint8_t {
  kScanBack = 0x0E, kScanF1 = 0x3B, kScanF4 = 0x3E,
  kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50,
  kScanPadStar = 0x37, kScanPadMinus = 0x4A, kScanPadPlus = 0x4E,
};

// A keypad key with NumLock on: its scan code and character, what it sends
// in numeric mode, and the final of ESC O in application mode.
struct PadKey {
  uint8_t scan, ch, numeric, application;
};

const PadKey kPad[] = {
    {0x52, '0', '0', 'p'}, {0x4F, '1', '1', 'q'}, {0x50, '2', '2', 'r'}, {0x51, '3', '3', 's'},
    {0x4B, '4', '4', 't'}, {0x4C, '5', '5', 'u'}, {0x4D, '6', '6', 'v'}, {0x47, '7', '7', 'w'},
    {0x48, '8', '8', 'x'}, {0x49, '9', '9', 'y'}, {0x53, '.', '.', 'n'},
    {kScanPadStar, '*', '-', 'm'}, {kScanPadMinus, '-', ',', 'l'}, {kScanPadPlus, '+', kCr, 'M'},
};

// Up, Down, Right, Left and the final each sends.
struct CursorKey {
  uint8_t scan, final;
};
const CursorKey kCursor[] = {{kScanUp, 'A'}, {kScanDown, 'B'}, {kScanRight, 'C'}, {kScanLeft, 'D'}};

void send(int byte) {
  if (vt_output.send) vt_output.send(byte);
}

void send_esc(int second, int third) {
  send(kEsc);
  send(second);
  if (third) send(third);
}

}  // namespace

void vt_key(uint16_t key) {
  uint8_t scan = uint8_t(key >> 8), ch = uint8_t(key & 0xFF);
  if (scan == kScanBack && ch == kBs) {
    send(vt_state.backspace_del ? kDel : kBs);
    return;
  }
  if (ch == 0 || ch == 0xE0) {
    if (scan >= kScanF1 && scan <= kScanF4) {
      send_esc('P' + (scan - kScanF1), 0);
      return;
    }
    for (const CursorKey& k : kCursor) {
      if (k.scan == scan) {
        send_esc(vt_state.cursor_prefix ? vt_state.cursor_prefix : '[', k.final);
        return;
      }
    }
    return;   // another extended key sends nothing
  }
  for (const PadKey& k : kPad) {
    if (k.scan == scan && k.ch == ch) {
      if (vt_state.keypad_application) {
        send_esc('O', k.application);
      } else {
        send(k.numeric);
      }
      return;
    }
  }
  send(ch);
}
