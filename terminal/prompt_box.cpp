// terminal/prompt_box.cpp
#include "terminal/prompt_box.h"

#include <cstdio>
#include <cstring>

#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/window.h"

int prompt_box(const PromptBox& box, const char* label, char* out, size_t size) {
  int w = win_open(box.top, box.left, box.bottom, box.right, "", kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open f_name.  Aborting");
  win_print_at(w, 0, 1, label, -1);
  char picture[kMaxFieldLen + 1];
  int width = box.width < kMaxFieldLen ? box.width : kMaxFieldLen;
  memset(picture, 'x', size_t(width));
  picture[width] = '\0';
  char entry[kMaxFieldLen + 1] = "";
  int form = form_create(w);
  if (form >= 0) {
    field_define(form, 0, int(strlen(label)) + 2, picture, entry, nullptr, "", -1);
    if (form_read(form) != 0) entry[0] = '\0';
    form_close(form);
  }
  win_close(w);
  size_t n = strlen(entry);
  while (n > 0 && entry[n - 1] == ' ') entry[--n] = '\0';
  snprintf(out, size, "%s", entry);
  return out[0] ? 0 : 1;
}
