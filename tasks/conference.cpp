// tasks/conference.cpp
#include "tasks/conference.h"

#include <cstring>

#include "core/app.h"
#include "core/settings.h"
#include "session/hooks.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "tasks/forum.h"
#include "tasks/mail.h"

namespace {

// The SIG's own conference: the SIG's way in, as its forum visit would go,
// with CONF in place of FORUM.  The SIG is visited for this line only.
void sig_conference_ask(int sig) {
  plan.visit_list[0] = static_cast<int16_t>(sig);
  plan.visits_left = 1;
  plan.visit_index = 0;
  sig_visit_prepare();
  const char* go = sig_visit.go_command;
  if (strlen(go) <= 1) {
    run_line("send CONF");
  } else if (cfg->SigName[sig][2] == ' ') {
    run_linef("send %sCONF", go);
  } else {
    run_linef("send %s CONF", go);
  }
  plan.visits_left = plan.visit_index = 0;
}

}  // namespace

void conference_enter() {
  int area = app.conference_area;
  bool conference_session = app.session_kind == 2;
  if (conference_session && area > 0 && area <= cfg->SigCount && area <= kMaxSigs) {
    sig_conference_ask(area - 1);
  } else if (conference_session && !interp.at_main_prompt) {
    run_line("send GO CONF");
  } else {
    run_line("send CONF");
  }
  app.conference_area = 0;
  app.session_kind = 1;
  run_line("answers > /NOEC");
  if (session_hooks.conference) session_hooks.conference();
  if (app.session_completed || app.captures_waiting || app.stay_online) app.session_kind = 0;
}
