// store/forum_steps.h -- what the forum, topic-list and catalog imports
// share (within the store).
#pragma once

// The index of the forum prompt's word "FORUM>" in the split line, -1 when
// the line holds none.  The prompt may follow the forum's name.
int forum_prompt_word();
// 1 when the word is a message number: it begins with a digit and is above 0.
int message_number(const char* w, long* number);
// A file operation of an import failed: two bells and the reason, held.
void forum_import_stopped(const char* file, int error);
