// shell/mail_view.h -- the mailbox viewers: one item at a time with its
// header window and function bar, and the function keys that act on it.
//
// A viewer shows the current mailbox record (store/mailbox.h) and returns
// when a leaving key was pressed; what the key asked for is left in
// `viewer` for the caller (the reading loop or the scan list): the next or
// previous item was found (continue flag, step count), a reply or a delete
// was requested.  The viewers never touch EMAIL.DAT themselves.
#pragma once
#include <cstddef>
#include <cstdint>

struct ViewerState {
  int16_t mode;               // selection mode F1 and F2 step in
  int16_t continue_flag;      // F1/F2 found an item: show it next
  int16_t steps;              // +1 per F1, -1 per F2 that found one
  int16_t delete_requested;   // F4 answered Y
  int16_t reply_requested;    // F3 on a read item
};
extern ViewerState viewer;

// The message window (screen rows 0-23): -1 after three beeps and a note.
int message_window_open();

// The header window (rows 0-4) and its layout by item; the composer uses
// them too.  `composing` chooses the outgoing labels for a received item.
int header_window_open();
int header_window();
void header_labels(int composing);
void header_values();
void header_window_close();

// The function bar over the status line, chosen by the current item.
int function_bar_open();
void function_bar_close();

// Shows the current item: the received-text viewer when its text was
// loaded, else the outgoing viewer (or the file and FAX notice).
void view_current();
void view_received_text();
void view_outgoing();

// The one-line prompt's answer, its first word: false when cancelled or empty.
bool prompt_first_word(const char* text, char* out, size_t size);

// A question on the last row of a window, waiting for Y, y, N or n: 1 yes.
int last_row_ask(int window, const char* text);
void last_row_show(int window, const char* text);   // "" blanks it
// 1 when the cursor's row begins ".s" or ".q" (not ".si"): a command to
// the service's line editor, never to be sent as text.
int editor_command_row(int editor);

// A failure said on the status line (over the function bar) after `beeps`
// beeps, held until a key.
void viewer_say(int beeps, const char* text);

// Next / previous item in viewer.mode, for F1 and F2.
void view_step(int forward);

// Text out of and into an editor: each shown row as a line with CR LF,
// one Ctrl-Z at the end when asked.  0 done.
int editor_text_save(int editor, const char* path, int append, int ctrl_z);
// A text file into an editor: CR dropped, Ctrl-Z ends it.  0 all of it.
int editor_file_load(int editor, const char* path);

// F5, F6 and F7 of the viewers and the composer.
void editor_save_to_file(int editor);
void editor_print(int editor);
void editor_import_file(int editor);

void viewer_reset();
