// store/forum_steps.h -- what the forum, topic-list and catalog imports
// share (within the store).
#pragma once

// The index of the forum prompt's word "FORUM>" in the split line, -1 when
// the line holds none.  The prompt may follow the forum's name.
int forum_prompt_word();
// 1 when the first blank-separated word of a piece is `w` (the piece is not
// split: the line buffer is left alone).
int piece_first_word_is(const char* piece, size_t n, const char* w);
// 1 when a piece may hold the forum prompt (worth splitting to see).
int piece_may_hold_prompt(const char* piece, size_t n);
// 1 when the word is a message number: it begins with a digit and is above 0.
int message_number(const char* w, long* number);
// A file operation of an import failed: bells (two for a read or write,
// three for a file that cannot be opened) and the reason, held.
void forum_import_stopped(const char* file, int error, int bells = 2);
