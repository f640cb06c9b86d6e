// screen/screen.cpp
#include "screen/screen.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"

namespace {

// One key read ahead by screen_key_ready().
struct ScreenState {
  uint16_t pending = 0;
  bool sounding = false;
  int sounds = 0;   // notes begun since start-up
};

ScreenState ss;

void clip_rect(int* top, int* left, int* bottom, int* right) {
  if (*top < 0) *top = 0;
  if (*left < 0) *left = 0;
  if (*bottom >= kVideoRows) *bottom = kVideoRows - 1;
  if (*right >= kVideoCols) *right = kVideoCols - 1;
}

}  // namespace

void screen_write(int row, int col, const char* text, uint8_t attr) { video_write(row, col, text, attr); }


void screen_save(ScreenImage* img) {
  memcpy(img->cells, video.cells, sizeof img->cells);
  video_get_cursor(&img->cursor_row, &img->cursor_col);
}

void screen_restore(const ScreenImage* img) {
  memcpy(video.cells, img->cells, sizeof video.cells);
  video_touch();
  video_set_cursor(img->cursor_row, img->cursor_col);
}

void screen_save_rect(int top, int left, int bottom, int right, VideoCell* buf) {
  int width = right - left + 1;
  for (int r = top; r <= bottom; r++) {
    for (int c = left; c <= right; c++) buf[(r - top) * width + (c - left)] = video_get(r, c);
  }
}

void screen_restore_rect(int top, int left, int bottom, int right, const VideoCell* buf) {
  int width = right - left + 1;
  for (int r = top; r <= bottom; r++) {
    for (int c = left; c <= right; c++) {
      const VideoCell& v = buf[(r - top) * width + (c - left)];
      video_put(r, c, v.ch, v.attr);
    }
  }
}

void screen_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  clip_rect(&top, &left, &bottom, &right);
  video_scroll(lines, top, left, bottom, right, attr);
}

void screen_scroll_down(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  clip_rect(&top, &left, &bottom, &right);
  video_scroll(lines == 0 ? 0 : -lines, top, left, bottom, right, attr);
}

void screen_set_cursor(int row, int col) { video_set_cursor(row, col); }
void screen_get_cursor(int* row, int* col) { video_get_cursor(row, col); }

int screen_key_ready() {
  if (ss.pending == 0) {
    presenter_flush();
    ss.pending = keyboard_read();
  }
  return ss.pending != 0;
}

uint16_t screen_bios_key() {
  uint16_t w = ss.pending;
  ss.pending = 0;
  return w ? w : keyboard_wait_key();
}

int screen_read_key() { return keyboard_code(screen_bios_key()); }

uint32_t screen_ticks() { return uint32_t(clock_ms() * 1193182ull / 65536000ull); }

void screen_wait_ticks(int n) {
  uint32_t end = screen_ticks() + uint32_t(n > 0 ? n : 0);
  while (screen_ticks() < end) {
    presenter_flush();
    clock_idle(10);
  }
}

void screen_sound(unsigned hz) {
  if (hz == 0 || ss.sounding) return;
  ss.sounding = true;
  ss.sounds++;
  presenter_beep();
}

int screen_sounds() { return ss.sounds; }

void screen_nosound() { ss.sounding = false; }
