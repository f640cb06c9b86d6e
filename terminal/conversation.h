// terminal/conversation.h -- the conference's conversation window.
//
// A read-only editor window over screen rows 0-23 that holds what the host
// said, at most 16000 bytes.  conversation_feed takes the host's bytes
// under the conference's rules: BEL sounds (while the bell is on) and is
// not shown; NUL and the bytes 13-27 (also with bit 7 set) are dropped;
// every other byte loses bit 7 and is appended, LF starting a new line, and
// goes to the session capture with CR LF line ends.  A capture write that
// fails stops the capture of the conversation, never the conversation.
// Once the text passes 15000 bytes at a line end its oldest five lines go;
// a host that sends more than the buffer holds without a line end loses the
// oldest bytes, so the window never grows past its buffer.
#pragma once
#include <cstddef>

constexpr size_t kConversationBuffer = 16000;
constexpr size_t kConversationTrimAt = 15000;
constexpr int kConversationTrimLines = 5;

void conversation_open(const char* title);    // the title shown as " %s "
void conversation_close();            // the text goes with the window
void conversation_retitle(const char* title);
void conversation_feed(const unsigned char* bytes, size_t n);
// Text of the program's own (a transfer's messages) under the same rules,
// not captured.
void conversation_show(const char* text);
void conversation_refresh();            // the window brought up to date, at the text's end
int conversation_scroll(int key);       // a scrolling key: 1 when it was one
const char* conversation_text();      // NUL-terminated
size_t conversation_length();
