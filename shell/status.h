// shell/status.h -- the status line at the bottom of the screen.
//
// One row at screen row 24.  Columns 0-51 carry status messages and the help
// lines of menu items and fields; "%ld free" (what is left of the memory
// budget, platform/dos.h) stands at column 56 and the time of day at
// column 72.  A message first blanks the columns 0-51, so nothing of the
// previous one is left.
#pragma once

void status_line_create();    // also the kit's help-line window and clock; messages of
                              // the lower modules (core/notify.h) arrive here from now on
void status_line_hide();
void status_line_show();
void status_line_close();
void status_line_recreate();  // after a session: closed, idle hook removed, made again
void status_clock_reinstall();  // the clock back as idle hook after someone borrowed it
int status_line_window();

void status_show(const char* text);        // stays until the next key typed
void status_show_hold(const char* text);   // waits for a key and queues it again
void status_hold();           // after an error: waits for a key, F1 first queues Esc,
                              // the key is queued again, the message erased (an
                              // unattended "exit" run does not wait)
void status_text_at(const char* text, int col);
void status_beep_show(const char* text);
int status_min_length(const char* text, int n);  // 0 long enough; else beep and a note
void free_memory_show();
void beep_times(int n);

void status_line_reset();   // forgets the window (tests)
