// platform/video.cpp -- video memory, cursor, scrolling and screen dumps.
#include "platform/video.h"

#include <cstring>

#include "platform/dos.h"

VideoState video;

namespace {

constexpr uint8_t kBlankAttr = 0x07;
constexpr uint16_t kEquipColour80 = 0x0020;   // bits 4-5 = 2
constexpr uint16_t kEquipMono = 0x0030;       // bits 4-5 = 3
constexpr uint8_t kEgaMonoMonitor = 0x02;

bool on_screen(int row, int col) {
  return row >= 0 && row < kVideoRows && col >= 0 && col < kVideoCols;
}

void clear_cells() {
  for (auto& row : video.cells) {
    for (auto& c : row) c = VideoCell{' ', kBlankAttr};
  }
}

}  // namespace

void video_reset() {
  video = VideoState{};
  video.mode = kVideoModeColour;
  video.equipment = kEquipColour80;
  video.ega_info = 0x60;
  video.cursor_start = 6;
  video.cursor_end = 7;
  clear_cells();
  video.generation = 1;
}

void video_set_mode(int mode) {
  video.mode = mode == kVideoModeMono ? kVideoModeMono : kVideoModeColour;
  clear_cells();
  video.cursor_row = video.cursor_col = 0;
  video_touch();
}

int video_mode() { return video.mode; }

void video_use_monochrome(int mono) {
  video.equipment = uint16_t((video.equipment & ~0x0030) | (mono ? kEquipMono : kEquipColour80));
  video.ega_info = uint8_t(mono ? (video.ega_info | kEgaMonoMonitor) : (video.ega_info & ~kEgaMonoMonitor));
  video_set_mode(mono ? kVideoModeMono : kVideoModeColour);
}

void video_put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!on_screen(row, col)) return;
  VideoCell& c = video.cells[row][col];
  if (c.ch == ch && c.attr == attr) return;
  c = VideoCell{ch, attr};
  video.generation++;
}

VideoCell video_get(int row, int col) {
  if (!on_screen(row, col)) return VideoCell{' ', kBlankAttr};
  return video.cells[row][col];
}

void video_write(int row, int col, const char* text, uint8_t attr) {
  for (; *text && col < kVideoCols; text++, col++) video_put(row, col, uint8_t(*text), attr);
}

void video_touch() { video.generation++; }

void video_set_cursor(int row, int col) {
  if (video.cursor_row == row && video.cursor_col == col) return;
  video.cursor_row = row;
  video.cursor_col = col;
  video.generation++;
}

void video_get_cursor(int* row, int* col) {
  *row = video.cursor_row;
  *col = video.cursor_col;
}

void video_set_cursor_shape(uint8_t start, uint8_t end) {
  if (video.cursor_start == start && video.cursor_end == end) return;
  video.cursor_start = start;
  video.cursor_end = end;
  video.generation++;
}

int video_cursor_visible() { return (video.cursor_start & kCursorHidden) == 0; }

void video_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= kVideoRows) bottom = kVideoRows - 1;
  if (right >= kVideoCols) right = kVideoCols - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int n = lines < 0 ? -lines : lines;
  if (n == 0 || n >= height) n = height;
  int width = right - left + 1;
  if (lines >= 0) {
    for (int r = top; r + n <= bottom; r++) {
      memcpy(&video.cells[r][left], &video.cells[r + n][left], size_t(width) * sizeof(VideoCell));
    }
    for (int r = bottom - n + 1; r <= bottom; r++) {
      for (int c = left; c <= right; c++) video.cells[r][c] = VideoCell{' ', attr};
    }
  } else {
    for (int r = bottom; r - n >= top; r--) {
      memcpy(&video.cells[r][left], &video.cells[r - n][left], size_t(width) * sizeof(VideoCell));
    }
    for (int r = top; r < top + n; r++) {
      for (int c = left; c <= right; c++) video.cells[r][c] = VideoCell{' ', attr};
    }
  }
  video_touch();
}

uint16_t video_equipment() { return video.equipment; }
uint8_t video_ega_info() { return video.ega_info; }

size_t video_dump_text(char* out, size_t cap) {
  size_t n = 0;
  auto put = [&](const char* s, size_t len) {
    for (size_t i = 0; i < len && n + 1 < cap; i++) out[n++] = s[i];
  };
  char buf[32];
  for (int r = 0; r < kVideoRows; r++) {
    for (int c = 0; c < kVideoCols; c++) {
      uint8_t ch = video.cells[r][c].ch;
      put(buf, size_t(utf8_encode(ch == 0 ? ' ' : cp437_to_unicode(ch), buf)));
    }
    put("\n", 1);
  }
  for (int r = 0; r < kVideoRows; r++) {
    int len = snprintf(buf, sizeof buf, "%02d", r);
    put(buf, size_t(len));
    for (int c = 0; c < kVideoCols;) {
      int first = c;
      uint8_t a = video.cells[r][c].attr;
      while (c < kVideoCols && video.cells[r][c].attr == a) c++;
      len = snprintf(buf, sizeof buf, " %d-%d:%02X", first, c - 1, a);
      put(buf, size_t(len));
    }
    put("\n", 1);
  }
  if (cap > 0) out[n] = 0;
  return n;
}

int video_dump_append(const char* path) {
  static char text[kVideoDumpMax];
  size_t len = video_dump_text(text, sizeof text);
  FILE* f = dos_fopen(path, "ab");
  if (!f) return 1;
  bool ok = fwrite(text, 1, len, f) == len;
  ok = fputs("\n", f) >= 0 && ok;
  return fclose(f) == 0 && ok ? 0 : 1;
}
