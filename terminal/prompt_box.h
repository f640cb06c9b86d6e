// terminal/prompt_box.h -- the one-field prompts of the online modes.
//
// A framed box on the screen with a label on its first text row and an
// entry field after it; Enter takes the entry, Esc drops it.  The online
// window's "Filename:" and the conference's "Message:" and "Command:" are
// such boxes.  A box that cannot be opened is fatal ("Unable to open
// f_name.  Aborting").
#pragma once
#include <cstddef>

struct PromptBox {
  int top, left, bottom, right;   // screen rows and columns of the frame
  int width;                      // characters the field takes
};

// The entry trimmed of trailing blanks in out; 0 when something was typed,
// 1 for Esc or an empty entry (out is then "").
int prompt_box(const PromptBox& box, const char* label, char* out, size_t size);
