// core/words.cpp
#include "core/words.h"

#include <cstring>
#include <string.h>

Words words;

void words_split(const char* text) {
  memset(words.line, 0, sizeof words.line);
  words.length = 0;
  words.count = 0;
  if (text) {
    size_t n = strnlen(text, kLineBufferSize - 1);
    memcpy(words.line, text, n);
  }
  char* p = words.line;
  for (;;) {
    while (*p == ' ') p++;
    if (*p == 0) break;
    if (words.count == kMaxWords) {
      // The tables are full: the rest of the line is left as it stands.
      words.length = int16_t(words.end[kMaxWords - 1] - words.line);
      return;
    }
    words.start[words.count] = p;
    while (*p != ' ' && *p != '\r' && *p != '\n' && *p != 0) p++;
    char c = *p;
    *p = 0;
    words.end[words.count] = p;
    words.count++;
    if (c == ' ') {
      p++;
      continue;
    }
    // CR, LF or the end of the text ends the line here.
    words.length = int16_t(p - words.line);
    return;
  }
  // The text ended after blanks (or was empty): drop the trailing blanks.
  if (words.count > 0) {
    char* last = words.end[words.count - 1];
    words.length = int16_t(last - words.line);
    memset(last, 0, size_t(kLineBufferSize - words.length));
  }
}

void words_rejoin() {
  for (int i = 0; i + 1 < words.count; i++) *words.end[i] = ' ';
}

void words_trim() {
  for (int i = words.length - 1; i >= 0; i--) {
    char c = words.line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0) {
      words.line[i] = 0;
    } else {
      break;
    }
  }
  words.length = int16_t(strnlen(words.line, kLineBufferSize));
}

const char* word(int n) { return n >= 0 && n < words.count ? words.start[n] : ""; }

void words_wipe() {
  explicit_bzero(words.line, sizeof words.line);
  words.length = words.count = 0;
}
