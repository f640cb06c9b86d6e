// shell/file_editor.h -- a text file edited in the kit's editor and saved:
// the notepads NOTEPAD.TXT and NOTEPAD1.TXT to NOTEPAD5.TXT, a SIG's
// command script "%s.CMD", distribution lists "%s.DIS".
//
// Notepads and scripts get a large window (rows 1-22, columns 1-78, 16000
// bytes); any other file a small one (rows 5-22, columns 12-68, 4000 bytes)
// titled with its name without the extension.  Leaving with Esc saves the
// text with CR LF line ends and a Ctrl-Z: the new text is written whole to
// a new file that then takes the old one's place, so a crash while saving
// never leaves the file half written.
#pragma once
#include <cstddef>

constexpr long kEditorFileMax = 16000;   // file size + 1000 the editor takes at most

// 0 edited and saved; 1 refused (too large), not opened, or not saved
// (beeps and says so on the status line; the old file is as it was).
int file_edit(const char* name);

// Import into an editor (F7 of the message viewer and the composer): asks
// for a file and checks it ("File does not exist!", "This is a BINARY
// file!", "Buffer exceeds 32K limit!" with `length` the characters already
// in the editor).  0 with the file's name in `file`; 1 refused or cancelled.
int import_check(size_t length, char* file, size_t size);
// The same, then the file is inserted at the editor's cursor: 0 inserted.
int editor_import(int editor);
