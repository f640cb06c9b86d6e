// shell/mainwin.h -- the screen set-up and the main window.
//
// The main window fills screen rows 0-23 between sessions: the program's
// name on its first row, a rule across row 3, and below it the status area
// (rows 8-21) that tells of new mail and new forum messages.
#pragma once

// Colours before any window opens: the alternate set when app.colour_set is
// 1, and on a monochrome adapter the field attributes 0x70 / 7 / 7 and the
// coloured palette entries (green, cyan, red, magenta, brown) made white.
// Also starts the terminal or headless mode (platform/presenter.h).
void screen_setup();

void main_window_open();      // fatal when the window cannot be made
void main_window_hide();
void main_window_show();   // with the running menus and the status line above it
void main_window_redraw();    // free memory, then the status area
void status_area_refresh();
int main_window_handle();
void main_window_reset();   // forgets the window; the terminal stays as started (tests)
