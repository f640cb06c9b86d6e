// session/commands.cpp -- the command letters that talk to the host only.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/notify.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"

namespace {

// One "waitfor" line, taken apart.
struct WaitFor {
  char wanted[kLineBufferSize];
  char reply[kLineBufferSize];   // the comma form's answer, else empty
  int prompt_kind;               // 1 any prompt will do; the text is not compared
  int mode;
  int count;
};

WaitFor waitfor_parse() {
  WaitFor w{};
  const char* last = word(words.count - 1);
  w.mode = kWaitReply;
  w.count = 30;
  if (strcmp(last, "FORUM>") == 0 || strcmp(last, "DBASES:XXXX") == 0) {
    w.prompt_kind = 1;
  } else if (strcmp(last, "EXIT:") == 0) {
    w.prompt_kind = 1;
    w.mode = kWaitReplyColon;
  }
  if (words.count >= 4 && strcmp(word(words.count - 2), ",") == 0) {
    snprintf(w.wanted, sizeof w.wanted, "%s", word(1));
    snprintf(w.reply, sizeof w.reply, "%s", last);
    w.count = 8;
  } else {
    snprintf(w.wanted, sizeof w.wanted, "%s", words_rest(1));
  }
  return w;
}

void waitfor_success(const WaitFor& w) {
  if (!interp.carrier_watch) interp.carrier_watch = 1;
  if (w.reply[0]) {
    send_cr_line(w.reply);
    host_pause(1);
  }
}

}  // namespace

void cmd_pause() { host_pause(atoi(word(1))); }

void cmd_long_pause() { host_pause(60); }

void cmd_check() {
  char command[kLineBufferSize];
  snprintf(command, sizeof command, "%s", word(1));
  if (check(command, words_rest(2)) != 0) stop_automation();
}

void cmd_answers() {
  char prompt[kLineBufferSize];
  snprintf(prompt, sizeof prompt, "%s", word(1));
  answer(prompt, words_rest(2));
}

void cmd_send() {
  if (words.count == 2 && strcasecmp(word(1), "CR") == 0) {
    line_put('\r');
    return;
  }
  send_cr_line(words_rest(1));
}

void cmd_waitfor() {
  WaitFor w = waitfor_parse();
  char reply[kReplyBuffer];
  for (;;) {
    int result = host_wait(w.count, reply, w.mode);
    if (result != 0) {
      if (!interp.automation_active) return;
      if (interp.group3_active) {
        interp.group3_failed = 1;
        return;
      }
      if (w.prompt_kind) return;
      if (text_contains(reply, w.wanted)) waitfor_success(w);
      return;
    }
    if (!w.prompt_kind && text_contains(reply, w.wanted)) {
      waitfor_success(w);
      return;
    }
    if (!interp.carrier_watch) busy_watch(reply);
    if (interp.stop_requested) {
      stop_automation();
      return;
    }
  }
}

void cmd_drain() {
  char shown[2] = {0, 0};
  while (line_rx_ready()) {
    int c = line_get() & 0x7F;
    if (c == 0 || c == '\r') continue;
    shown[0] = static_cast<char>(c);
    notify_session(shown);
  }
  line_put(kSub);
}

void cmd_realtime() {
  while (interp.logged_in == 1 && !interp.stop_requested && interp.automation_active) {
    if (interp.carrier_watch && !line_carrier() && !line_rx_ready()) {
      stop_automation();
      break;
    }
    host_wait(0, nullptr, kWaitPause);
  }
  interp.stop_requested = 0;
}

void cmd_vapor() {
  char reply[kReplyBuffer];
  const char* what = word(1);
  if (strcmp(what, "@") == 0) {
    for (int i = 0; i < 6; i++) {
      line_put('@');
      line_pace(9);
      line_put('D');
      line_pace(9);
      line_put('\r');
      if (host_read_reply(reply, 2) == 0 || interp.stop_requested) return;
    }
  } else if (strcasecmp(what, "O") == 0) {
    for (int i = 0; i < 6; i++) {
      line_pace(18);
      line_put('O');
      if (host_read_reply(reply, 2) == 0 || interp.stop_requested) return;
      line_put('\r');
    }
  } else {
    send_raw(what);
  }
}

void cmd_newcat() {
  char date_text[kLineBufferSize];
  snprintf(date_text, sizeof date_text, "%s", words_rest(1));
  int filter = strlen(date_text) >= 5;
  int decided = 0;   // 0 undecided, 1 nothing newer, 3 a newer entry
  char reply[kReplyBuffer];
  reader.action_watch = 1;
  while (!interp.stop_requested) {
    int result = host_read_reply(reply, 60);
    if (!interp.automation_active) break;
    if (result == 0) {
      if (!decided) {
        int verdict = catalog_watch(date_text, reply, filter);
        if (verdict) decided = verdict == 3 ? 3 : 1;
      }
      continue;
    }
    if (!decided) {
      int verdict = catalog_watch(date_text, reply, filter);
      int has_data = reader.capture_file && ftell(reader.capture_file) > 0;
      if (!verdict || !has_data) break;
      decided = verdict == 3 ? 3 : 1;
    }
    if (interp.catalog_once) {
      interp.catalog_once = 0;
      break;
    }
    if (decided != 3) break;
    decided = 0;
    send_cr_line("n");
  }
  reader.action_watch = 0;
}
