// session/plan_state.h -- what an automated session has to do, as the
// session engine and the task scripts both see it.
//
// The task scripts (tasks/plan.h) fill the record before the session and
// work through it; the reader's watchers and the "login" command read it
// (is mail to be fetched? is there anything to do after login?), and the
// switch to manual operation drops the queued work.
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
  // A download is one member of a file group: the database task marks the
  // request once every member it asks for has come.
  int16_t download_part;
};

extern Plan plan;
void plan_reset();

int plan_has_work();        // anything to do after login (mail, SIGs, clearing)
void plan_counts_clear();   // the switch to manual operation drops the queued work
