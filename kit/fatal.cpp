// kit/fatal.cpp
#include "kit/fatal.h"

#include <cstdio>
#include <cstring>

#include "kit/keys.h"
#include "kit/window.h"
#include "platform/cleanup.h"

void kit_message_box(const char* title, const char* text) {
  int len = int(strlen(text));
  if (len > 74) len = 74;
  int width = len + 4, left = (80 - width) / 2;
  int w = win_open(10, left, 14, left + width - 1, title, kWinFrame | kWinShown, 0, 0, 2, ' ');
  if (w < 0) kit_fatal(text);
  win_print_n(w, 1, 1, text, len, -1);
  kit_get_key();
  win_close(w);
}

void kit_fatal(const char* text) {
  char line[160];
  snprintf(line, sizeof line, "\nTERMINAL ERROR: %s\n", text);
  cleanup_fatal(1, line);
}
