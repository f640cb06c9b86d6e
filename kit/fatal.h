// kit/fatal.h -- the kit's last words: a message box and the fatal error.
#pragma once

// A framed box in the middle of the screen with the text; waits for a key.
void kit_message_box(const char* title, const char* text);

// Restores the terminal, prints "\nTERMINAL ERROR: <text>\n" on standard
// error and ends the program with exit code 1.
[[noreturn]] void kit_fatal(const char* text);
