// kit/editor.h -- the text editor: a window over a text buffer.
//
// The text is one buffer of bytes with '\n' ending each hard line; with word
// wrap a line wider than the window is shown on several rows, broken after
// a blank (a soft line end).  Lines, columns and the rows handed out by
// editor_row() are the shown rows, so a caller writing the text out sees the
// soft line ends too.  The buffer holds at most its size less one byte; a
// key that would overfill it brings the message box "Edit buffer is full".
//
// Keys: the arrows, Home/End (row), PgUp/PgDn, Ctrl-Home/Ctrl-End (text start
// and end), Enter (a new line; in overwrite mode the start of the next
// line), Backspace, Del, Ctrl-Y (deletes the line), Ins (insert/overwrite),
// Tab (blanks to the next multiple of four), printable characters, Esc
// (leaves), Ctrl-PgUp/Ctrl-PgDn (text start and end), F10 (the paragraph
// from the cursor's line to the next empty line is joined, so word wrap
// lays it out afresh).  Blocks: Alt-M marks where a block begins and, the
// second time, where it ends (until then the cursor ends it); Alt-C copies
// the block into the paste buffer, Alt-X cuts it there, Alt-P inserts the
// paste buffer at the cursor.  The paste buffer is one for all editors, so
// text copied in one editor is pasted in another.  A read-only editor takes
// only the movement keys, Alt-M and Alt-C.
#pragma once
#include <cstddef>

constexpr int kMaxEditors = 4;

enum : int {
  kEditInsert = 0x01,
  kEditWrap = 0x02,
  kEditReadOnly = 0x04,
};

// The before-key hook runs before each key is read (to refresh a title, say);
// the after-key hook sees each key first and returns the key to act on, 0
// when it used the key, or kEditorLeave to end editor_run.
constexpr int kEditorLeave = -1;
using EditorBeforeHook = void (*)(int editor);
using EditorAfterHook = int (*)(int editor, int key);

int editor_open(int window, int buffer_size, int mode);   // -1 when it cannot be made
void editor_close(int editor);
int editor_load(int editor, const char* text, size_t length);   // 0 all of it; 1 the buffer filled
int editor_insert(int editor, const char* text, size_t length); // at the cursor; 1 when it filled
int editor_run(int editor);                                     // the key that ended it (Esc, or the hook's last key)
// One key as editor_run acts on it, then the editor redrawn, for a caller
// that reads the keys itself: 0 when the key would have ended the run (Esc).
int editor_key(int editor, int key);
void editor_set_position(int editor, size_t offset);   // the cursor to a byte of the text
size_t editor_position(int editor);                    // the byte of the text at the cursor
void editor_set_hooks(int editor, EditorBeforeHook before, EditorAfterHook after);
void editor_set_mode(int editor, int mode);
void editor_set_marker_width(int editor, int columns);   // the read-only cursor row's bar; 0 all
int editor_mode(int editor);
int editor_window(int editor);
void editor_redraw(int editor);

const char* editor_text(int editor);    // NUL-terminated
size_t editor_length(int editor);
int editor_line(int editor);            // the cursor's row in the text, from 1
int editor_column(int editor);          // and its column, from 1
int editor_rows(int editor);            // rows of text as shown
size_t editor_row(int editor, int row, char* out, size_t size);   // row from 0, without its end
int editor_row_is_soft(int editor, int row);   // 1 when the row ends in a soft line end

// The two colours of every editor: its text and the cursor's row marker.
void editor_set_colours(int text, int marker);   // -1: the window's own text colour
void editor_get_colours(int* text, int* marker);

// The paste buffer, for a caller that fills it or looks at it.
void editor_paste_set(const char* text, size_t length);
const char* editor_paste_text();

void editor_reset();
