// shell/text_viewer.cpp
#include "shell/text_viewer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "store/mailbox.h"

namespace {

constexpr const char* kPrintTmp = "tmp.$$$";
constexpr const char* kTooLarge = "File SESSION.TMP too large to fit in a window.";

void print_text(int editor) {
  std::vector<char> text(editor_length(editor) * 2 + 3);
  size_t n = text_with_crlf(editor, text.data(), text.size());
  if (dos_save_whole(kPrintTmp, text.data(), n, false) != 0) {
    kit_beep();
    return;
  }
  print_file(kPrintTmp);
  dos_remove(kPrintTmp);
}

// The file's text as the editor keeps it: CR dropped, up to a Ctrl-Z.
bool read_text(const char* name, std::vector<char>& text) {
  FILE* f = dos_fopen(name, "rb");
  if (!f) return false;
  int c;
  while ((c = fgetc(f)) != EOF && c != 26) {
    if (c != '\r') text.push_back(char(c));
  }
  bool failed = ferror(f) != 0;
  fclose(f);
  return !failed;
}

}  // namespace

int text_file_load(int editor, const char* name) {
  std::vector<char> text;
  if (!read_text(name, text)) return 1;
  return editor_load(editor, text.data(), text.size());
}

int text_file_insert(int editor, const char* name) {
  std::vector<char> text;
  if (!read_text(name, text)) return 1;
  return editor_insert(editor, text.data(), text.size());
}

size_t text_with_crlf(int editor, char* out, size_t size) {
  const char* text = editor_text(editor);
  size_t n = 0;
  for (size_t i = 0; text[i] && n + 2 < size; i++) {
    if (text[i] == '\n') out[n++] = '\r';
    out[n++] = text[i];
  }
  out[n] = 0;
  return n;
}

int text_keys(int editor, int key) {
  if (key == kKeyF6) {
    print_text(editor);
    return 0;
  }
  if (key == kKeyEnter && !(editor_mode(editor) & kEditInsert)) {
    editor_insert(editor, "\n", 1);
    return 0;
  }
  return key;
}

void too_large_note(const char* text) {
  kit_beep();
  int w = win_current();
  print_centred(w, 3, 74, text, kMessageBlink);
  kit_push_key(kit_get_key());
  win_clear(w);
}

int text_view(const char* name) {
  long size = dos_file_size(name);
  if (size + 1000 > kViewerMax) {
    too_large_note(kTooLarge);
    return 1;
  }
  if (size < 0) {
    char question[kDosPath + 40];
    snprintf(question, sizeof question, "file '%s' does not exist.  Create?", name);
    if (!ask_yes_no(question)) return 1;
    size = 0;
  }
  int saved_text, saved_marker;
  editor_get_colours(&saved_text, &saved_marker);
  editor_set_colours(kViewerText, kViewerMarker);
  int w = win_open(0, 0, 23, 79, "", kWinShown, 0, 0, 1, ' ');
  int ed = w < 0 ? -1 : editor_open(w, int(size) + 1000, kEditInsert | kEditWrap);
  if (ed >= 0) {
    text_file_load(ed, name);
    editor_set_hooks(ed, nullptr, text_keys);
    editor_run(ed);
    editor_close(ed);
  } else {
    kit_message_box("ERROR", "can't open editor.  error 1");
  }
  if (w >= 0) win_close(w);
  editor_set_colours(saved_text, saved_marker);
  return ed >= 0 ? 0 : 1;
}
