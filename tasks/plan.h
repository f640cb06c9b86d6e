// tasks/plan.h -- the plan of an automated session.
//
// plan_prepare decides what the session will do (the record of
// session/plan_state.h) from the settings' switches, the per-SIG switches
// and the queued items the mailbox counts; session_plan runs it: dial with
// redials and the route's logon, the service login, the tasks, logoff.
// Every step hands script lines to the interpreter and gives up as soon as
// one returns 1.  tasks_install lends both, and the mail fetch that the
// login runs, to the session engine (session/hooks.h).
#pragma once

#include "session/plan_state.h"

void plan_prepare();
int sig_has_work(int sig);
void session_plan();
void tasks_install();
