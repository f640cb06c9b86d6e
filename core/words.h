// core/words.h -- the shared line buffer and its tokenizer.
//
// One 255-byte buffer, split into at most 127 blank-separated words.  Whoever
// splits a text owns the buffer until the next split; copy out what you need
// before calling anything else that splits (a watcher, a prompt).
//
// A word is a run of characters other than the blank; tabs and other control
// characters belong to words.  A CR or LF ends the line: nothing after it is
// looked at.  After splitting, every word is a NUL-terminated string.
#pragma once
#include <cstdint>

constexpr int kLineBufferSize = 255;   // 254 characters and the final NUL
constexpr int kMaxWords = 127;

struct Words {
  char line[kLineBufferSize];
  int16_t length;               // see words_split / words_trim
  int16_t count;                // words found, 0-127
  char* start[kMaxWords];       // each word's first character
  char* end[kMaxWords];         // the position after each word (now a NUL)
};

extern Words words;

void words_split(const char* text);   // text of at most 254 characters
void words_rejoin();                  // blanks back between the words
void words_trim();                    // trailing white space becomes NULs

// The n-th word (0-based), or "" past the last one.
const char* word(int n);

void words_wipe();    // the buffer and its word tables emptied (a secret went through them)
