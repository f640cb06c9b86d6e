// session/login_cmd.cpp -- "login": the dial with its redials, the TTY
// form, and the service login that reads the host's greeting.
#include <cstring>
#include <strings.h>

#include "core/notify.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "session/protocol.h"
#include "transfer/transfer.h"

namespace {

void dial() {
  snprintf(interp.dial_command, sizeof interp.dial_command, "%s", words_rest(1));
  for (;;) {
    if (!interp.automation_active || interp.stop_requested) {
      stop_automation();
      return;
    }
    modem_dial();
    if (host_wait_text("NECT", 30) == 0) return;
    if (interp.stop_requested) {
      stop_automation();
      return;
    }
    if (line_carrier()) modem_hangup_sequence();
    if (--interp.redial_count < 0) {
      stop_automation();
      return;
    }
  }
}

// Reads the host's greeting through the login watcher.  Leaves the last
// reply (the prompt, when one ended the reading) in `reply`.
void read_greeting(char* reply) {
  int sent_go = 0;
  while (!interp.stop_requested) {
    int result = host_read_reply(reply, 60);
    if (result == 0) {
      login_watch(reply);
      continue;
    }
    if (reader.goto_service && !sent_go && interp.automation_active) {
      send_cr_line("GO QUORRA");
      sent_go = 1;
      continue;
    }
    break;
  }
}

// Files that the mail capture moved into the service workspace, fetched
// one by one as TMP<n>.BIN.
void binary_mail_fetch() {
  char reply[kReplyBuffer];
  host_pause(1);
  if (check("work", "WS>") == 0) {
    for (int n = 1; n <= reader.binary_mail_count; n++) {
      char command[48];
      snprintf(command, sizeof command, "%s tmp%d.bin%s", protocol_workspace_command(), n,
               transfer_protocol >= 3 && transfer_protocol <= 5 ? "\r" : "");
      if (check(command, "Ok") != 0) break;
      snprintf(transfer_request, sizeof transfer_request, "TMP%d.BIN", n);
      int failed = transfer_download();
      host_read_reply(reply, 30);
      send_cr_line("/");
      if (failed) {
        stop_automation();
        break;
      }
      while (host_read_reply(reply, 60) == 0) {
      }
    }
  }
  line_put(kSub);
}

void service_greeting(int realtime) {
  char reply[kReplyBuffer] = "";
  if (realtime) {
    plan.retrieve_mail = 0;
    session.realtime_login = 1;
  }
  read_greeting(reply);
  host_secret_clear();
  if (strncmp(reply, "MAIN>", 5) != 0) interp.at_main_prompt = 0;
  if (!interp.logged_in || interp.stop_requested) {
    stop_automation();
    return;
  }
  interp.press_return_done = 1;
  if (plan_has_work()) host_prompts_set();
  if (plan.retrieve_mail && session_hooks.mail_fetch) session_hooks.mail_fetch();
  if (reader.binary_mail_found) binary_mail_fetch();
}

}  // namespace

void cmd_login() {
  const char* what = word(1);
  if (strcasecmp(what, "TTY") == 0) {
    line_put('\r');
    notify_session(" (Attempting TTY login)\n");
  } else if (what[0] && strcasecmp(what, "realtime") != 0) {
    dial();
  } else {
    service_greeting(what[0] != '\0');
  }
}
