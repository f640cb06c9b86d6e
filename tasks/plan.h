// tasks/plan.h -- the plan of an automated session.
//
// plan_prepare decides what the session will do from the settings'
// switches, the per-SIG switches and the queued items the mailbox counts;
// session_plan runs it: dial with redials and the route's logon, the
// service login, the tasks, logoff.  Every step hands script lines to the
// interpreter and gives up as soon as one returns 1.
#pragma once
#include <cstdint>

#include "core/settings.h"

struct Plan {
  // Work counts: the mailbox's, cut down by the switches.
  int16_t pending_mail, pending_kind1, pending_internet, pending_lists;
  int16_t pending_posts, sig_pending_posts[kMaxSigs];
  int16_t pending_downloads, sig_pending_downloads[kMaxSigs];
  int16_t pending_uploads, sig_pending_uploads[kMaxSigs];
  // Plan values.
  int16_t retrieve_mail;
  int16_t clear_mailbox;
  int16_t visit_list[kMaxSigs];
  int16_t visits_left;
  int16_t visit_index;
  int16_t mail_fetched;
  int16_t mail_area_visited;
  int16_t sig_db_visited;
  int16_t file_mail;
  int16_t upload_number;
};

extern Plan plan;
void plan_reset();

void plan_prepare();
int sig_has_work(int sig);
void session_plan();
int plan_has_work();        // anything to do after login (mail, SIGs, clearing)
void plan_counts_clear();   // the switch to manual operation drops the queued work
