// session/wait.cpp -- host_wait, the waiting primitive of every command, and
// the small send and answer helpers built on it.
#include <cstring>
#include <strings.h>

#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "store/mailbox.h"

namespace {

constexpr int kPauseLimit = 20;   // ticks of silence that end a pass in mode 0
constexpr int kWaitLimit = 40;    // in every other mode

// Mode 2-4 bookkeeping of one pass.  Returns 0 line complete, 2 prompt,
// -1 go on.
int take_reply(char* buffer, const char* pass, int result, int mode) {
  size_t have = strlen(buffer);
  char last = 0;
  for (const char* p = pass; *p; p++) {
    if (have < kReplyBuffer - 1) buffer[have++] = *p;
    last = *p;
    if (*p == '>') {
      interp.prompt_candidate = 1;
    } else if (mode == kWaitReplyColon && *p == ':') {
      interp.prompt_candidate = 2;
    } else if (interp.prompt_candidate == 2 && *p != ' ') {
      interp.prompt_candidate = 0;
    }
  }
  buffer[have] = '\0';
  if (result == kReadLine) {
    interp.prompt_candidate = 0;
    return 0;
  }
  if (!interp.prompt_candidate && last == '?') line_put('\r');
  int prompt = interp.prompt_candidate || reader.prompt_seen;
  reader.prompt_seen = 0;
  if (prompt && !line_rx_ready()) return 2;
  return -1;
}

}  // namespace

int host_wait(int count, char* text_or_buffer, int mode) {
  interp.prompt_held[0] = '\0';
  if (!interp.automation_active) return 1;
  char pass[kPassBuffer];
  if (count == 0) {
    host_read_line(kPauseLimit, pass, sizeof pass, nullptr, 0);
    return 1;
  }
  if (mode >= kWaitReply) text_or_buffer[0] = '\0';
  for (;;) {
    // What arrived before the line dropped is still read (the host's last
    // words, "Session Time:" among them); then the lost carrier stops.
    // Once logged in, a text wait gives up on a dead line too: nothing
    // more can come, and the item it waits for is left queued.
    bool watched = mode >= kWaitReply || (mode == kWaitText && interp.logged_in);
    if (interp.carrier_watch && watched && !line_carrier() && !line_rx_ready()) {
      stop_automation();
      return 1;
    }
    if (session_key(keyboard_read()) || !interp.automation_active) return 1;
    int limit = mode == kWaitPause ? kPauseLimit : kWaitLimit;
    int result = host_read_line(limit, pass, sizeof pass, text_or_buffer, mode == kWaitText);
    if (!interp.automation_active) return 1;
    if (mode == kWaitText) {
      if (result == kReadFound || strstr(pass, text_or_buffer)) return 0;
    } else if (mode >= kWaitReply) {
      int got = take_reply(text_or_buffer, pass, result, mode);
      if (got >= 0) return got;
    }
    int counts = mode != kWaitText || (pass[0] == '\0' && result == kReadQuiet);
    if (counts && --count <= 0) return 1;
  }
}

int host_pause(int n) { return host_wait(n, nullptr, kWaitPause); }

namespace {

// What the modem says when the carrier goes, in words or as a number: a
// line on the dead line that is not the host's.
bool modem_lost_carrier(const char* line) { return strcmp(line, "NO CARRIER") == 0 || strcmp(line, "3") == 0; }

}  // namespace

int host_confirm_prompt() {
  char reply[kReplyBuffer];
  bool text_ended = false;   // the host echoed the ^Z that ends a typed text
  bool answered = false;     // and then said something of its own
  for (int lines = 0; lines < 100; lines++) {
    int result = host_read_reply(reply, 30);
    if (result == 2) {
      snprintf(interp.prompt_held, sizeof interp.prompt_held, "%.31s", reply);
      return 0;
    }
    if (result != 0) return answered ? 2 : 1;
    if (text_ended && reply[0] && !modem_lost_carrier(reply)) answered = true;
    if (strcmp(reply, "^Z") == 0) text_ended = true;
  }
  return answered ? 2 : 1;
}

void mark_when_confirmed() {
  int confirmed = host_confirm_prompt();
  if (confirmed != 1) {
    mail_mark_sent(0);
  } else if (interp.automation_active && line_carrier()) {
    mail_mark_sent(1);
  }
}

int host_wait_text(const char* text, int n) {
  char copy[kReplyBuffer];
  snprintf(copy, sizeof copy, "%s", text);
  return host_wait(n, copy, kWaitText);
}

int host_read_reply(char* buffer, int n) { return host_wait(n, buffer, kWaitReply); }
int host_read_reply_colon(char* buffer, int n) { return host_wait(n, buffer, kWaitReplyColon); }

void send_cr_line(const char* text) {
  host_secret_sent(text);
  line_put_text(text);
  line_put('\r');
}

void send_raw(const char* text) {
  line_put_text(text);
  line_put(0);
}

int check(const char* command, const char* text) {
  host_pause(1);
  send_cr_line(command);
  return host_wait_text(text, 25);
}

namespace {

void send_reply(const char* reply) {
  if (strcmp(reply, "NULL") == 0) return;
  if (strcmp(reply, "^Z") == 0) {
    line_put(kSub);
    return;
  }
  send_cr_line(reply);
}

// One wait for the prompt and the reply when it came.
int answer_once(const char* prompt, const char* reply) {
  if (interp.prompt_held[0]) {
    bool held = strstr(interp.prompt_held, prompt) != nullptr;
    interp.prompt_held[0] = '\0';
    if (held) {
      send_reply(reply);
      return 0;
    }
  }
  int count = strncasecmp(prompt, "Subj", 4) == 0 ? 6 : 30;
  if (host_wait_text(prompt, count) != 0) return 1;
  send_reply(reply);
  return 0;
}

// The failure rules when the prompt did not come; `text` is the caller's
// copy of the reply, which may grow.
int answer_with(const char* prompt, char* text) {
  if (answer_once(prompt, text) == 0) return 0;
  // A lost line fails nothing: the item stays queued for the next session.
  if (!line_carrier()) {
    stop_automation();
    return 1;
  }
  if (interp.item_group) {
    mail_mark_sent(1);
    interp.skip_item = 1;
    send_raw("/\r");
  } else if (interp.group3_active) {
    if (!reader.capture_pending_end) mail_mark_sent(1);
    interp.group3_failed = 1;
  } else if (interp.forum_mode && text_contains(prompt, "bj")) {
    line_put('\r');
    if (answer_once(prompt, text) == 0) return 0;
    mail_mark_sent(1);
    stop_automation();
  } else if (interp.subject_retry && text_contains(prompt, "bj")) {
    strncat(text, "-", sizeof text - strlen(text) - 1);
    send_raw("/\r");
    if (answer_once(prompt, text) == 0) return 0;
    stop_automation();
  } else {
    stop_automation();
  }
  return 1;
}

}  // namespace

int answer(const char* prompt, const char* reply) {
  char text[kReplyBuffer];
  snprintf(text, sizeof text, "%s", reply);
  int result = answer_with(prompt, text);
  explicit_bzero(text, sizeof text);   // a reply may be the password
  return result;
}
