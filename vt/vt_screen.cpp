// vt/vt_screen.cpp -- the emulator's screen: video memory rows 0-23.
#include "vt/vt_screen.h"

#include "platform/video.h"
#include "vt/vt.h"

namespace {

constexpr int kShown = kVideoCols;   // columns on the PC screen

int clip_col(int col) { return col < 1 ? 1 : col > kShown ? kShown : col; }

}  // namespace

uint8_t vts_swap(uint8_t attr) { return uint8_t((attr << 4) | (attr >> 4)); }

uint8_t vts_fill() { return vt_state.reverse_screen ? vts_swap(vt_state.normal) : vt_state.normal; }

void vts_put(int line, int col, uint8_t ch, uint8_t attr) {
  if (line < 1 || line > kVtLines || col < 1 || col > kShown) return;
  video_put(line - 1, col - 1, ch, attr);
}

void vts_erase(int line, int col_first, int col_last) {
  if (line < 1 || line > kVtLines) return;
  int first = clip_col(col_first), last = clip_col(col_last);
  if (col_first > kShown || first > last) return;
  uint8_t attr = vts_fill();
  for (int c = first; c <= last; c++) video_put(line - 1, c - 1, ' ', attr);
}

void vts_erase_lines(int first, int last) {
  for (int l = first < 1 ? 1 : first; l <= last && l <= kVtLines; l++) vts_erase(l, 1, kShown);
}

void vts_scroll(int top, int bottom, int up) {
  if (top < 1) top = 1;
  if (bottom > kVtLines) bottom = kVtLines;
  if (top > bottom) return;
  if (top == bottom) {
    vts_erase(top, 1, kShown);
    return;
  }
  video_scroll(up > 0 ? 1 : -1, top - 1, 0, bottom - 1, kShown - 1, vts_fill());
}

void vts_shift_right(int line, int col) {
  if (line < 1 || line > kVtLines || col < 1 || col > kShown) return;
  VideoCell* row = video.cells[line - 1];
  for (int c = kShown - 1; c > col - 1; c--) row[c] = row[c - 1];
  video_touch();
}

void vts_repaint(uint8_t old_normal, uint8_t new_normal) {
  uint8_t reversed = vts_swap(new_normal);
  for (int r = 0; r < kVtLines; r++) {
    for (auto& cell : video.cells[r]) cell.attr = cell.attr == old_normal ? new_normal : reversed;
  }
  video_touch();
}

void vts_swap_all() {
  for (int r = 0; r < kVtLines; r++) {
    for (auto& cell : video.cells[r]) cell.attr = vts_swap(cell.attr);
  }
  video_touch();
}

void vts_cursor() {
  if (!vt_state.cursor_visible) {
    video_set_cursor(kVtLines, 0);
    return;
  }
  int col = vt_state.col > vt_state.width ? vt_state.width : vt_state.col;
  video_set_cursor(vt_state.line - 1, clip_col(col) - 1);
}
