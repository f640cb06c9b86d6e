// session/login.cpp -- the service's login and logoff dialogues.
#include <cstdio>
#include <string.h>

#include "core/app.h"
#include "core/words.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"

void service_login() {
  // On the 20/20 route the network's host name has logged the account in
  // already; everywhere else the service asks for the user name and the
  // password.  The password goes out once; its echo is masked on screen and
  // in the capture (the mask keeps its own copy until the echo has passed),
  // and every other copy is wiped as soon as the line has run: the
  // formatted line, the tokenizer and its rest-of-line buffer, the
  // session's own.  answer() wipes its copy itself.
  if (session.route != kRoute2020) {
    char line[96];
    snprintf(line, sizeof line, "answers rname: %s", session.session_user);
    if (run_line(line)) return;
    host_secret_arm(session.session_password);
    snprintf(line, sizeof line, "answers word: %s", session.session_password);
    int stopped = run_line(line);
    explicit_bzero(line, sizeof line);
    words_wipe();
    words_rest_wipe();
    explicit_bzero(session.session_password, sizeof session.session_password);
    if (stopped) {
      host_secret_clear();
      return;
    }
  }
  run_line(app.session_kind == 0 ? "login" : "login realtime");
}

void service_logoff() {
  host_pause(2);
  reader.logoff_position = static_cast<int32_t>(session_capture_position());
  if (run_line("send Bye")) return;
  if (run_line("waitfor ime:")) return;
  if (session.route == kRouteSprintNet) {
    if (run_line("answers @ hang")) return;
    host_pause(2);
  } else if (session.route == kRouteTymnet || session.route == kRoute2020) {
    if (run_line("answers n: ^Z")) return;
  }
  run_line("4endit");
  stop_automation();
}
