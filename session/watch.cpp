// session/watch.cpp -- the watchers: small checks of one received line for
// the phrases a command cares about.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"

namespace {

const char* const kLoginRefusals[] = {"r authorization failure", "HI DISCONNECTED", "HI REJECTING",
                                      "HI BUSY", "ease log in:"};

}  // namespace

int text_contains(const char* text, const char* what) {
  size_t n = strlen(what);
  for (const char* p = text; *p; p++) {
    if (strncasecmp(p, what, n) == 0) return 1;
  }
  return n == 0;
}

void login_watch(const char* line) {
  if (text_contains(line, "new MAIL mess")) reader.mail_waiting = 1;
  if (text_contains(line, "to QUORRA/")) reader.goto_service = 1;
  if (interp.logged_in) return;
  if (text_contains(line, "llo")) {
    interp.logged_in = 1;
    notify_beep(1);
    return;
  }
  for (const char* refusal : kLoginRefusals) {
    if (text_contains(line, refusal)) interp.stop_requested = 1;
  }
}

int busy_watch(const char* line) {
  if (!text_contains(line, "BUSY") && !text_contains(line, "NO CARRIER")) return 0;
  interp.stop_requested = 1;
  return 1;
}

int binary_mail_watch(const char* line) {
  static const char* const kPhrases[] = {"Subj", "From:", "No more m", "No message"};
  for (const char* phrase : kPhrases) {
    if (text_contains(line, phrase)) return 1;
  }
  return 0;
}

int forum_watch(const char* line, int mode) {
  // The message count (or "... contains no messages") is what a forum
  // prints on entry; a refusal or an unknown SIG never shows it.
  if (text_contains(line, "m contains")) reader.forum_entered = 1;
  if (mode != 0 && text_contains(line, "m contains messages")) {
    words_split(line);
    words_trim();
    unsigned long high = strtoul(word(words.count - 1), nullptr, 10);
    char reply[40];
    if (mode == 1) {
      if (high > 1) {
        snprintf(reply, sizeof reply, "HIGH %lu", high - 1);
      } else {
        snprintf(reply, sizeof reply, "HIGH NEW");
      }
      answer("FORUM>", reply);
    }
    reader.capture_pending_end = 1;
    answer("FORUM>", session.forum_read_command);
    host_pause(1);
    return 1;
  }
  if (text_contains(line, "st and last name")) {
    send_cr_line(session.session_name);
    host_pause(1);
    line_put('\r');
    host_pause(3);
    send_cr_line("Y");
    return 2;
  }
  if (text_contains(line, "nonmember")) {
    capture_close();
    interp.sig_skip = 1;
    line_put(kSub);
    return 4;
  }
  return 0;
}

int error_watch(const char* line) {
  if (text_contains(line, "Error parsing")) return 1;
  if (text_contains(line, "No such")) {
    interp.skip_item = 1;
    return 1;
  }
  if (text_contains(line, "exist")) send_cr_line("Y");
  return 0;
}

int catalog_watch(const char* date_text, const char* line, int filter_on) {
  if (filter_on && text_contains(line, "Date: ")) {
    words_split(line);
    words_trim();
    int at = -1;
    for (int i = 0; i < words.count && at < 0; i++) {
      if (date_word(word(i))) at = i;
    }
    if (at < 0) return 2;
    char date[40], time[40];
    snprintf(date, sizeof date, "%s", word(at));
    snprintf(time, sizeof time, "%s", interp.catalog_once ? "" : word(at + 1));
    int verdict = date_not_newer(date_text, date, time);
    return verdict == 0 ? 3 : verdict;
  }
  if (text_contains(line, "Dbases:")) {
    send_cr_line("/");
    return 1;
  }
  return 0;
}

void host_prompts_set() {
  interp.logged_in = 1;
  if (session.realtime_login) return;
  send_cr_line("/PROMPT 1");
  host_wait_text(">", 6);
  send_cr_line("/WIDTH 78");
  host_wait_text(">", 6);
  if (!(reader.mail_waiting && plan.retrieve_mail)) {
    send_cr_line("/LEN 0");
    host_wait_text(">", 6);
  }
  send_cr_line("/BUSY");
}
