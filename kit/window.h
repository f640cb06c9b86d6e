// kit/window.h -- windows: framed rectangles with a virtual text area.
//
// A window covers a screen rectangle; with a frame its text area is the
// inside of the frame.  Text is kept in the window's virtual area (which may
// be larger than what shows), so a covered or hidden window keeps its text
// and reappears intact.  Positions inside a window count from 0; a row past
// the virtual area's last row wraps around (row 7 of a window with three
// text rows is its row 1), columns past the last one are cut off.  Windows
// stack in the order they were opened or shown, the newest on top.
#pragma once
#include <cstdint>

constexpr int kMaxWindows = 40;
constexpr int kMaxVirtualRows = 60;
constexpr int kMaxVirtualCols = 132;

// Style bits.
enum : int {
  kWinFrame = 0x0002,
  kWinShown = 0x0004,
  kWinCursor = 0x0008,
};

// Returns the window number, or -1 when no window can be made.  vrows and
// vcols 0 mean the size of the text area; colour_set indexes
// kit_colour_sets.
int win_open(int top, int left, int bottom, int right, const char* title, int style,
             int vrows, int vcols, int colour_set, char fill);
void win_close(int w);
void kit_close_all();      // every window, newest first
void win_show(int w);      // also brings it to the top
void win_hide(int w);
void win_select(int w);    // the current window of the print operations' callers
int win_current();
void win_clear(int w);
int win_move_resize(int w, int top, int left, int bottom, int right);   // 0 done
// The window dragged by keys until Enter or Esc: the arrow keys move it,
// Home and End make it narrower and wider, PgUp and PgDn shorter and
// taller; it stays on the screen and keeps at least three rows and columns.
void win_drag(int w);
void win_set_title(int w, const char* title);
struct ColourSet;
void win_set_colours(int w, const ColourSet& colours);   // before the window shows

// attr -1 is the window's text colour.
void win_print_at(int w, int row, int col, const char* text, int attr);
void win_print_n(int w, int row, int col, const char* text, int count, int attr);
// Codes: ^a highlight, ^n normal, ^r reverse, ^b bright, ^^ a caret.
void win_print_coded(int w, int row, int col, const char* text);
void win_paint(int w, int row, int col, int count, int attr);
void win_draw_hline(int w, int row, int col, int length, int attr);
void win_draw_box(int w, int top, int left, int bottom, int right, int attr);

void win_cursor_set(int w, int row, int col);   // the screen cursor to this spot
void win_cursor_show(int on);

int win_is_open(int w);
int win_is_shown(int w);
int win_text_rows(int w);
int win_text_cols(int w);

void win_reset();   // closes everything without drawing (tests)
