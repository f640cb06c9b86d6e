// tests/terminal/fuzz_conference.cpp -- fuzz target for the conference's
// byte loop: the input is what the host sends once the conference's prompt
// has come.  An input whose first byte is even runs the whole front end
// (conference_run) on a line that carries the input and then loses its
// carrier; an odd one feeds the conversation directly in pieces of varying
// size, the window drawn and scrolled once on the way (drawing is the slow
// part).  Whatever the bytes, the conversation keeps to its buffer, holds
// none of the bytes its rules drop, and the window shows exactly its text.
#include <cstdint>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "kit/editor.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "terminal/conference.h"
#include "terminal/conversation.h"
#include "tests/support/fuzz_scratch.h"

namespace {

const uint8_t* in_data;
size_t in_size, in_pos;
size_t prompt_pos;   // of the two prompts the front end waits for
int lines_sent;      // the input comes once "/WHO" has gone out, the second line

constexpr char kPrompts[] = "CONFERENCE> CONFERENCE> ";
constexpr size_t kPromptBytes = sizeof kPrompts - 1;

bool released() { return lines_sent >= 2; }
int rx_ready() { return prompt_pos < kPromptBytes || (released() && in_pos < in_size); }
int get() {
  if (prompt_pos < kPromptBytes) return kPrompts[prompt_pos++];
  return released() && in_pos < in_size ? in_data[in_pos++] : -1;
}
void put(int byte) {
  if (byte == '\r') lines_sent++;
}
int carrier() { return !released() || in_pos < in_size; }
void nothing() {}
const HostLine kLine = {rx_ready, get, put, carrier, nothing, nothing, nothing};

void check_text() {
  const char* text = conversation_text();
  size_t n = conversation_length();
  fuzz_check(n < kConversationBuffer && strlen(text) == n);
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    fuzz_check(c != 0 && c != 7 && c < 0x80 && (c < 13 || c > 27));
  }
}

void whole_front_end(const uint8_t* data, size_t size) {
  in_data = data;
  in_size = size;
  in_pos = 0;
  prompt_pos = 0;
  lines_sent = 0;
  interp_reset();
  interp.automation_active = 3;
  interp.carrier_watch = 1;
  reader_reset();
  host_line_install(&kLine);
  conference_run();
  fuzz_check(in_pos == in_size);   // every byte was taken
  host_line_install(nullptr);
}

void pieces(const uint8_t* data, size_t size) {
  const int keys[] = {kKeyPgUp, kKeyHome, kKeyDown, kKeyEnd, kKeyPgDn, kKeyUp};
  conversation_open("CONFERENCE");
  size_t at = 1;
  for (int k = 0; at < size; k++) {
    size_t n = 1 + data[at - 1] % 251;
    if (n > size - at) n = size - at;
    conversation_feed(data + at, n);
    at += n;
    fuzz_check(conversation_length() < kConversationBuffer);
    if (k == 8) conversation_refresh();   // the window drawn halfway, then scrolled
    if (k == 9) conversation_scroll(keys[data[0] / 2 % 6]);
  }
  check_text();
  conversation_refresh();
  fuzz_check(editor_length(0) == conversation_length());
  conversation_close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clock_use_manual(1000);
  keyboard_reset();
  keyboard_set_headless(1);
  notify_reset();
  video_reset();
  win_reset();
  editor_reset();
  menu_reset();
  kit_keys_reset();
  conference_reset();
  app_reset();
  if (size > 0 && data[0] % 2 == 0) {
    whole_front_end(data + 1, size - 1);
  } else if (size > 0) {
    pieces(data, size);
  }
  return 0;
}
