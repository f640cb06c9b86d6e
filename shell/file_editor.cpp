// shell/file_editor.cpp
#include "shell/file_editor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/words.h"
#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "shell/text_viewer.h"
#include "store/mailbox.h"

namespace {

struct EditorShape {
  int top, left, bottom, right, buffer;
};
constexpr EditorShape kLargeEditor = {1, 1, 22, 78, 16000};
constexpr EditorShape kSmallEditor = {5, 12, 22, 68, 4000};

bool large_file(const char* name) {
  if (strncasecmp(name, "NOTEPAD", 7) == 0) return true;
  for (const char* p = name; *p; p++) {
    if (strncasecmp(p, ".CMD", 4) == 0) return true;
  }
  return false;
}

int save(int editor, const char* name) {
  std::vector<char> text(editor_length(editor) * 2 + 4);
  size_t n = text_with_crlf(editor, text.data(), text.size() - 1);
  text[n++] = 26;
  if (dos_save_whole(name, text.data(), n, false) == 0) return 0;
  beep_times(2);
  char note[kDosPath + 40];
  snprintf(note, sizeof note, " %s could not be saved.", name);
  status_show(note);
  status_hold();
  return 1;
}

}  // namespace

int file_edit(const char* name) {
  long size = dos_file_size(name);
  if (size >= 0 && size + 1000 > kEditorFileMax) {
    too_large_note("File too large to fit in a window.");
    return 1;
  }
  const EditorShape& shape = large_file(name) ? kLargeEditor : kSmallEditor;
  char title[kDosPath];
  snprintf(title, sizeof title, "%s", name);
  if (&shape == &kSmallEditor) title[strcspn(title, ".")] = 0;
  int saved_text, saved_marker;
  editor_get_colours(&saved_text, &saved_marker);
  editor_set_colours(kViewerText, kViewerMarker);
  int w = win_open(shape.top, shape.left, shape.bottom, shape.right, title, kWinFrame | kWinShown, 0, 0, 1, ' ');
  int ed = w < 0 ? -1 : editor_open(w, shape.buffer, kEditInsert | kEditWrap);
  int rc = 1;
  bool unread = false;   // a file that does not fit the editor's buffer, or cannot be read
  if (ed < 0) {
    kit_message_box("ERROR", "can't open editor.  error 1");
  } else if (size < 0 || text_file_load(ed, name) == 0) {
    editor_set_hooks(ed, nullptr, text_keys);
    editor_run(ed);
    rc = save(ed, name);
  } else {
    unread = true;
  }
  if (ed >= 0) editor_close(ed);
  if (w >= 0) win_close(w);
  editor_set_colours(saved_text, saved_marker);
  // Nothing is saved then, so nothing of the file is lost.
  if (unread) too_large_note("File too large to fit in a window.");
  return rc;
}

int import_check(size_t length, char* file, size_t size) {
  if (prompt_line("Import from what File:") != 0) {
    kit_beep();
    return 1;
  }
  status_show("Scanning file...");
  char answer[kLineBufferSize];
  snprintf(answer, sizeof answer, "%s", words.line);
  words_split(answer);
  snprintf(file, size, "%s", word(0));
  const char* refusal = nullptr;
  long bytes = dos_file_size(file);
  if (bytes < 0 || dos_is_directory(file)) {
    refusal = "File does not exist!";
  } else if (file_is_binary(file)) {
    refusal = "This is a BINARY file!";
  } else if (bytes + 1000 + long(length) > kViewerMax) {
    kit_beep();
    status_show("Buffer exceeds 32K limit!");
    refusal = "Buffer exceeds 32K limit!  Can not load into editor.";
  }
  if (refusal) {
    kit_beep();
    status_show(refusal);
    status_hold();
    return 1;
  }
  status_show("");
  return 0;
}

int editor_import(int editor) {
  char file[kLineBufferSize];
  if (import_check(editor_length(editor), file, sizeof file) != 0) return 1;
  return text_file_insert(editor, file);
}
