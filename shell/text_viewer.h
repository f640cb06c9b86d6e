// shell/text_viewer.h -- a text file in the kit's editor, full-screen, for
// reading: the session capture and the session log.
//
// The file's CR LF line ends become the editor's line ends and a Ctrl-Z
// ends the text.  Edits made while viewing are never saved.  Keys besides
// the editor's own: F6 prints the text, and Enter in overwrite mode also
// starts a new line.  The file editor (shell/file_editor.h) shares these.
#pragma once
#include <cstddef>

constexpr long kViewerMax = 32000;     // file size + 1000 the viewer takes at most
constexpr int kViewerText = 0x1F;      // the viewer colours: text, cursor-row marker
constexpr int kViewerMarker = 14;
constexpr int kMessageBlink = 0x8F;    // bright white, blinking

// 0 shown; 1 too large (the note is shown in the current window), or a
// missing file the user did not want created.
int text_view(const char* name);

// --- shared with the file editor -------------------------------------------
// Loads a text file into an editor: 0 loaded, 1 unreadable or too big for it.
int text_file_load(int editor, const char* name);
int text_file_insert(int editor, const char* name);   // at the cursor
// The editor's text with CR LF line ends (and no Ctrl-Z).
size_t text_with_crlf(int editor, char* out, size_t size);
// The editor's after-key hook of the viewer and the file editor.
int text_keys(int editor, int key);
// The "too large" note: beeps, shows the text centred on row 3 of the
// current window, waits for a key (queued again), clears the window.
void too_large_note(const char* text);
