// terminal/protocol_menu.cpp -- the protocol window: a digit picks, Esc leaves.
#include "terminal/protocol_menu.h"

#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace {

constexpr const char* kItems[] = {
    "1 - Xmodem Checksum", "2 - Xmodem CRC", "3 - Ymodem (Xmodem1K)", "4 - Ymodem-Batch",
    "5 - Kermit",          "6 - Zmodem",     "7 - Ascii",
};
static_assert(sizeof kItems / sizeof kItems[0] == 7);

}  // namespace

int protocol_menu() {
  int w = win_open(13, 53, 22, 78, "Protocol", kWinFrame | kWinShown, 0, 0, 0, ' ');
  if (w < 0) kit_fatal("Unable to open xm_select.  Aborting");
  for (int i = 0; i < 7; i++) win_print_at(w, i, 1, kItems[i], -1);
  win_print_at(w, 7, 1, "Selection:", -1);
  win_cursor_set(w, 7, 12);
  int choice = 0;
  for (;;) {
    int key = kit_get_key();
    if (key == kKeyEsc) break;
    if (key >= '1' && key <= '7') {
      choice = key - '0';
      break;
    }
    kit_beep();
  }
  win_close(w);
  return choice;
}
