// tasks/plan.cpp -- what an automated session does, and in which order.
#include "tasks/plan.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "tasks/command_file.h"
#include "tasks/conference.h"
#include "tasks/database.h"
#include "tasks/forum.h"
#include "tasks/ftp.h"
#include "tasks/mail.h"

namespace {

void counts_from_mailbox() {
  mail_count_pending(interp.stop_requested);
  plan.pending_mail = mail_counts.pending_mail;
  plan.pending_kind1 = mail_counts.pending_kind1;
  plan.pending_internet = mail_counts.pending_internet;
  plan.pending_lists = mail_counts.pending_lists;
  plan.pending_posts = mail_counts.pending_posts;
  plan.pending_downloads = mail_counts.pending_downloads;
  plan.pending_uploads = mail_counts.pending_uploads;
  for (int i = 0; i < kMaxSigs; i++) {
    plan.sig_pending_posts[i] = mail_counts.sig_pending_posts[i];
    plan.sig_pending_downloads[i] = mail_counts.sig_pending_downloads[i];
    plan.sig_pending_uploads[i] = mail_counts.sig_pending_uploads[i];
  }
}

void visits_prepare() {
  plan.visits_left = 0;
  plan.visit_index = 0;
  if (app.session_kind != 0 || !(cfg->SessionFlags & kSigMaster)) return;
  int n = 0;
  for (int i = 0; i < cfg->SigCount && i < kMaxSigs; i++) {
    reader.sig_db_captured[i] = reader.sig_forum_captured[i] = 0;
    if (!(cfg->SigFlags[i] & kSigScheduled) || !sig_has_work(i)) continue;
    if (cfg->SigName[i][0] == '\0') break;
    // Its capture would land on a file of the program's own (a SIG named
    // "MAIL ..." writes MAIL.TMP, the mail capture), or nowhere safe.
    char capture[32];
    if (sig_file_name(i, "TMP", capture, sizeof capture) != 0) {
      notify_sessionf("%.20s SIG skipped: its name makes no file of its own.\n", cfg->SigName[i]);
      continue;
    }
    plan.visit_list[n] = static_cast<int16_t>(i);
    if (strncmp(cfg->SigCode[i], "DEF", 3) == 0 && n > 0) {
      plan.visit_list[n] = plan.visit_list[0];
      plan.visit_list[0] = static_cast<int16_t>(i);
    }
    n++;
    notify_sessionf("%s Options Activated.\n", cfg->SigName[i]);
  }
  plan.visits_left = static_cast<int16_t>(n);
}

// Each SIG of the visit list: its forum, then its database work.
int sig_visits_run() {
  while (plan.visits_left > 0) {
    if (sig_forum_task()) return 1;
    int sig = sig_visit.current_sig;
    plan.sig_db_visited = 0;
    // A SIG the host did not let in has no databases to work in: their
    // first lines ("4pause 1") would end the skip and run in another SIG.
    if (interp.sig_skip) continue;
    if (plan.pending_uploads > 0 && sig_uploads()) return 1;
    if (plan.pending_downloads > 0 && sig_downloads()) return 1;
    if ((cfg->SigFlags[sig] & kSigCatalog) && catalog_update()) return 1;
  }
  // A SIG that could not be entered skips its own lines only: the tasks
  // after the visits (the mailbox clearing, the logoff) are not its.
  interp.sig_skip = 0;
  return 0;
}

}  // namespace

void plan_prepare() {
  plan_reset();
  sig_visit_reset();
  ftp_gateway_reset();
  import_flags = ImportFlags{};
  counts_from_mailbox();
  plan.retrieve_mail = 1;
  uint16_t flags = cfg->SessionFlags;
  if (!(flags & kEmailMaster) || !(flags & kSendMail)) {
    plan.pending_mail = plan.pending_kind1 = plan.pending_internet = 0;
  }
  // The master switch means no mail work at all, whatever its sub-switches say.
  if (!(flags & kEmailMaster) || !(flags & kRetrieveMail)) plan.retrieve_mail = 0;
  if (flags & kSigMaster) {
    if (!(flags & kPostSigMessages)) plan.pending_posts = 0;
  } else {
    plan.pending_posts = plan.pending_uploads = plan.pending_downloads = 0;
  }
  plan.clear_mailbox = (flags & kClearMailbox) ? 1 : 0;
  visits_prepare();
}

int sig_has_work(int i) {
  uint16_t sig = cfg->SigFlags[i];
  uint16_t flags = cfg->SessionFlags;
  if ((sig & kSigRetrieve) && (flags & kGetSigMessages)) return 1;
  if ((sig & kSigPost) && plan.sig_pending_posts[i] > 0 && (flags & kPostSigMessages)) return 1;
  if ((sig & kSigDownload) && plan.sig_pending_downloads[i] > 0) return 1;
  if ((sig & kSigUpload) && plan.sig_pending_uploads[i] > 0) return 1;
  return (sig & (kSigCatalog | kSigTopicList)) ? 1 : 0;
}

void session_plan() {
  if (!interp.automation_active) return;
  interp.automation_active = 3;
  char line[96];
  snprintf(line, sizeof line, "login %s", interp.dial_command);
  for (;;) {
    if (run_line(line)) break;
    network_logon();
    if (line_carrier() || !interp.automation_active) break;
    // The call went through but the line dropped during the network's
    // logon: that was an attempt too, or a host that answers and hangs up
    // would be dialed for ever.
    if (--interp.redial_count < 0) {
      stop_automation();
      break;
    }
  }
  if (!interp.automation_active) return;
  service_login();
  if (!interp.automation_active) return;
  if (app.session_kind != 0) {
    if (app.session_kind == 2) conference_enter();
    run_line("realtime");
    stop_automation();
    return;
  }
  if (app.command_file_pending) {
    int cancelled = command_file_run(app.command_file_name);
    app.command_file_pending = 0;
    if (cancelled) {
      // The rest of the plan is left out; the session still logs off.
      service_logoff();
      stop_automation();
      return;
    }
    if (!interp.automation_active) return;
  }
  if (plan.pending_lists > 0 && list_files_send()) return;
  if (plan.pending_mail > 0) {
    if (mail_send()) return;
    if (plan.pending_internet <= 0) interp.at_main_prompt = 0;
  }
  if (plan.pending_internet > 0) {
    if (internet_mail_send()) return;
    interp.at_main_prompt = 0;
  }
  if (plan.mail_fetched && interp.at_main_prompt == 1) interp.at_main_prompt = 0;
  if (sig_visits_run()) return;
  if (plan.clear_mailbox && mailbox_clear()) return;
  if (app.stay_online) {
    interp.stop_requested = 1;
  } else {
    service_logoff();
  }
}

void tasks_install() {
  static const SessionHooks kHooks = {.plan_prepare = plan_prepare, .plan_run = session_plan, .mail_fetch = mail_fetch};
  session_hooks_install(&kHooks);
}
