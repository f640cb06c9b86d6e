// store/fields.h -- filling the fixed text fields of the store's records.
#pragma once
#include <cstddef>

// Copies at most max characters of text into a field of `size` bytes; the
// rest of the field is zero, so records carry no stale bytes.
void field_set(char* field, size_t size, const char* text, size_t max);

// The first blank-separated word of text, upper-cased, at most max characters.
void field_set_word_upper(char* field, size_t size, const char* text, size_t max);

// 1 when text begins with prefix (exact case).
int field_begins(const char* text, const char* prefix);

// The months as the service and the store's dates write them: "JAN" ... "DEC".
extern const char* const kMonthWords[12];
