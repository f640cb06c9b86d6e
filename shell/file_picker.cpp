// shell/file_picker.cpp
#include "shell/file_picker.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/words.h"
#include "kit/colours.h"
#include "kit/editor.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "shell/text_viewer.h"

namespace {

constexpr const char* kListFile = "TMP$$$.$$$";
constexpr long kListMax = 31000;

struct PickerState {
  bool list_mode = false;
  char chosen[kLineBufferSize];
};
PickerState pick;

// One word, nothing a line could not show.  (The search finds plain files only.)
bool listable(const DosFind& f) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(f.name); *p; p++) {
    if (*p <= ' ' || *p == 127 || *p == '/' || *p == '\\') return false;
  }
  return true;
}

// The list of matching files into TMP$$$.$$$; the number of lines, -1 when
// the file cannot be written.
int write_list(const char* pattern, const char* dir) {
  FILE* out = dos_fopen(kListFile, "wb");
  if (!out) return -1;
  int lines = 0;
  DosFind f;
  for (int r = dos_find_first(pattern, &f); r == 0; r = dos_find_next(&f)) {
    if (!listable(f)) continue;
    char name[kDosPath];
    snprintf(name, sizeof name, "%s", f.name);
    if (pick.list_mode) name[strcspn(name, ".")] = 0;
    fprintf(out, "%s%s%s", lines ? "\r\n" : "", dir, name);
    lines++;
  }
  dos_find_close(&f);
  if (fclose(out) != 0) return -1;
  return lines;
}

bool cursor_key(int key) {
  return key == kKeyUp || key == kKeyDown || key == kKeyPgUp || key == kKeyPgDn || key == kKeyHome ||
         key == kKeyEnd || key == kKeyLeft || key == kKeyRight;
}

int picker_keys(int editor, int key) {
  if (key == kKeyEsc) return kEditorLeave;
  if (key == kKeyEnter) {
    char line[kLineBufferSize];
    editor_row(editor, editor_line(editor) - 1, line, sizeof line);
    words_split(line);
    if (words.count > 0) {
      snprintf(pick.chosen, sizeof pick.chosen, "%s%s", word(0), pick.list_mode ? ".DIS" : "");
    }
    return kEditorLeave;
  }
  return cursor_key(key) ? key : 0;
}

// Shows the list and lets the user choose from it.
void choose(const char* title, int dir_length) {
  int w = (dir_length + 12) / 2;
  int saved_text, saved_marker;
  editor_get_colours(&saved_text, &saved_marker);
  editor_set_colours(kViewerText, kit_defaults.field);
  int win = win_open(5, 36 - w, 20, 44 + w, title, kWinFrame | kWinShown, 0, 0, 1, ' ');
  int ed = win < 0 ? -1 : editor_open(win, int(kListMax) + 1000, kEditReadOnly);
  if (ed >= 0 && text_file_load(ed, kListFile) == 0) {
    editor_set_hooks(ed, nullptr, picker_keys);
    editor_set_marker_width(ed, w + 8);
    editor_run(ed);
  } else {
    kit_beep();
  }
  if (ed >= 0) editor_close(ed);
  if (win >= 0) win_close(win);
  editor_set_colours(saved_text, saved_marker);
}

}  // namespace

int file_pick(int list_mode) {
  pick = PickerState{};
  pick.list_mode = list_mode != 0;
  char pattern[kLineBufferSize] = "*.DIS";
  if (!list_mode) {
    if (prompt_line("What file(s)? ") != 0) return 1;
    char typed[kLineBufferSize];
    snprintf(typed, sizeof typed, "%s", words.line);
    words_split(typed);
    snprintf(pattern, sizeof pattern, "%s", word(0));
    for (char* p = pattern; *p; p++) {
      if (*p == '\\') *p = '/';
    }
  }
  size_t cut = strlen(pattern);
  while (cut > 0 && pattern[cut - 1] != '/') cut--;
  char dir[kLineBufferSize];
  snprintf(dir, sizeof dir, "%.*s", int(cut), pattern);
  for (char* p = dir; *p; p++) *p = char(toupper(static_cast<unsigned char>(*p)));
  int lines = write_list(pattern, dir);
  if (lines <= 0 || dos_file_size(kListFile) > kListMax) {
    kit_beep();
  } else {
    char title[kLineBufferSize + 2];
    snprintf(title, sizeof title, list_mode ? " LISTS " : " %s ", pattern);
    choose(title, int(cut));
  }
  dos_remove(kListFile);
  status_show("");
  if (!pick.chosen[0]) return 1;
  snprintf(words.line, sizeof words.line, "%s", pick.chosen);
  return 0;
}
