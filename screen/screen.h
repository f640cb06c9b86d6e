// screen/screen.h -- direct-screen helpers.
//
// For the reader, the session screen and the online modes, which draw
// straight into text video memory instead of through the window kit's
// windows: text with an attribute, saved and restored rectangles, BIOS
// scrolling, the cursor, keys, timer-tick waits and the speaker.
#pragma once
#include <cstdint>

#include "platform/video.h"

void screen_write(int row, int col, const char* text, uint8_t attr);

// The whole screen with its cursor.
struct ScreenImage {
  VideoCell cells[kVideoRows][kVideoCols];
  int cursor_row, cursor_col;
};
void screen_save(ScreenImage* img);
void screen_restore(const ScreenImage* img);

// A rectangle, row by row, into a buffer of (bottom-top+1)*(right-left+1) cells.
void screen_save_rect(int top, int left, int bottom, int right, VideoCell* buf);
void screen_restore_rect(int top, int left, int bottom, int right, const VideoCell* buf);

void screen_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr);
void screen_scroll_down(int top, int left, int bottom, int right, int lines, uint8_t attr);

void screen_set_cursor(int row, int col);
void screen_get_cursor(int* row, int* col);

int screen_key_ready();          // 1 when a key waits (never blocks)
uint16_t screen_bios_key();      // waits; the BIOS key word (Alt-V 0x2F00)
int screen_read_key();           // waits; ASCII or 256 + scan code (Alt-V 303)

uint32_t screen_ticks();         // the BIOS tick count, 18.2 per second
void screen_wait_ticks(int n);

void screen_sound(unsigned hz);  // the speaker: a terminal has only its bell
void screen_nosound();
int screen_sounds();             // notes begun since start-up (tests)
