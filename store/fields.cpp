// store/fields.cpp
#include "store/fields.h"

#include <cctype>
#include <cstring>

const char* const kMonthWords[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void field_set(char* field, size_t size, const char* text, size_t max) {
  memset(field, 0, size);
  if (!text) return;
  if (max > size - 1) max = size - 1;
  size_t n = strnlen(text, max);
  memcpy(field, text, n);
}

void field_set_word_upper(char* field, size_t size, const char* text, size_t max) {
  memset(field, 0, size);
  if (!text) return;
  if (max > size - 1) max = size - 1;
  while (*text == ' ') text++;
  for (size_t i = 0; i < max && text[i] && text[i] != ' '; i++) {
    field[i] = char(toupper((unsigned char)text[i]));
  }
}

int field_begins(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0 ? 1 : 0;
}
