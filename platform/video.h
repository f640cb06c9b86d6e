// platform/video.h -- text video memory and the BIOS video services.
//
// An 80x25 array of cells, each a CP437 character byte and an attribute byte
// (background * 16 + foreground, +8 bright, +128 blink), in colour mode 3 or
// monochrome mode 7.  The direct-screen helpers and the window kit write here
// and nowhere else; the presenter mirrors it onto the terminal.  Every change
// bumps `generation`, so a mirror can tell in one comparison that nothing
// moved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kVideoRows = 25;
constexpr int kVideoCols = 80;
constexpr int kVideoModeColour = 3;
constexpr int kVideoModeMono = 7;
constexpr uint8_t kCursorHidden = 0x20;   // bit 5 of the cursor start line

struct VideoCell {
  uint8_t ch;
  uint8_t attr;
};

struct VideoState {
  VideoCell cells[kVideoRows][kVideoCols];
  int mode;
  int cursor_row, cursor_col;
  uint8_t cursor_start, cursor_end;   // the cursor shape in scan lines
  uint16_t equipment;                 // the BIOS equipment word
  uint8_t ega_info;                   // the BIOS byte at 0040:0087
  uint32_t generation;
};

extern VideoState video;

void video_reset();                        // colour mode 3, blank screen, cursor home
void video_set_mode(int mode);             // 3 or 7; clears the screen as the BIOS does
int video_mode();
void video_use_monochrome(int mono);       // the adapter the equipment word reports

void video_put(int row, int col, uint8_t ch, uint8_t attr);   // ignored off screen
VideoCell video_get(int row, int col);
void video_write(int row, int col, const char* text, uint8_t attr);  // clipped at the row end
void video_touch();                        // after writing video.cells directly

void video_set_cursor(int row, int col);
void video_get_cursor(int* row, int* col);
void video_set_cursor_shape(uint8_t start, uint8_t end);
int video_cursor_visible();

// Scrolls the rectangle up (lines > 0) or down (lines < 0), filling the new
// rows with blanks in attr; 0 or more lines than the rectangle holds clears it.
void video_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr);

uint16_t video_equipment();                // bits 4-5: 3 monochrome, 2 colour 80 columns
uint8_t video_ega_info();

// Screen dumps: the 25 rows as UTF-8 text, then the attributes of each row
// as runs "first-last:XX".  Returns the length written (at most cap - 1).
constexpr size_t kVideoDumpMax = 32768;
size_t video_dump_text(char* out, size_t cap);
int video_dump_append(const char* path);   // 0 written

// CP437 to Unicode, and back (0 when the character has no CP437 form).
uint32_t cp437_to_unicode(uint8_t ch);
uint8_t cp437_from_unicode(uint32_t cp);
int utf8_encode(uint32_t cp, char* out);   // bytes written, 1-4
