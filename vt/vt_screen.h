// vt/vt_screen.h -- the emulator's screen operations (vt/ only).
//
// Lines and columns are the emulator's, 1-based; everything is clipped to
// the 24 lines and the 80 columns that show, so no caller can write outside
// video memory.
#pragma once
#include <cstdint>

void vts_put(int line, int col, uint8_t ch, uint8_t attr);
// Blanks in the fill attribute from (line, col_first) to (line, col_last).
void vts_erase(int line, int col_first, int col_last);
void vts_erase_lines(int first, int last);
// The region's lines move up (n > 0) or down (n < 0) by one.
void vts_scroll(int top, int bottom, int up);
// The cells from col to the end of the line move one column right.
void vts_shift_right(int line, int col);
// A new normal colour: cells with the old one take it, others take it reversed.
void vts_repaint(uint8_t old_normal, uint8_t new_normal);
// Foreground and background of every cell swapped.
void vts_swap_all();
uint8_t vts_swap(uint8_t attr);
uint8_t vts_fill();   // the normal colours, swapped in reverse screen
void vts_cursor();    // the PC cursor where the emulator's is
