// tasks/forum.cpp -- the line sequences of a SIG visit: into the forum,
// the topic list or the topic selection, the posts, the read.
#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/command_file.h"
#include "tasks/forum.h"
#include "tasks/mail.h"

namespace {

uint16_t& sig_flags() { return cfg->SigFlags[sig_visit.current_sig]; }

void switch_off(uint16_t bit) {
  sig_flags() &= static_cast<uint16_t>(~bit);
  settings_dirty = 1;
}

// The host did not let the visit into the forum (a refusal, a SIG it does
// not know, no home SIG): the SIG's remaining lines are skipped up to the
// next SIG's first line, as the forum watcher does for a nonmember.
void forum_not_entered() {
  if (interp.sig_skip) return;
  interp.sig_skip = 1;
  notify_sessionf("\n%s SIG skipped: its forum could not be entered.\n", sig_visit.sig_name_line);
}

// The host's answer to the go line, read up to its prompt as "waitfor
// FORUM>" reads it, each line shown to the forum watcher: a first visit's
// questions are answered, a refusal closes the SIG.  1 the automation
// stopped; sig_skip is set when the forum was not entered.
int forum_entry_wait() {
  char reply[kReplyBuffer];
  for (;;) {
    int result = host_read_reply(reply, 30);
    if (!interp.automation_active) return 1;
    if (forum_watch(reply, 0) == 4) return 0;
    if (result != 0) break;
  }
  if (!reader.forum_entered) forum_not_entered();
  return 0;
}

// The read is done: a one-time read method has had its use.
void read_method_spent() {
  if (sig_visit.method_once) switch_off(kSigReadMethod);
}

bool visit_reads() { return (sig_flags() & kSigRetrieve) && (cfg->SessionFlags & kGetSigMessages); }

// "Change Topic Defaults...": the selection goes to the host once.
int topic_defaults_step() {
  if (back_to_prompt() || topic_defaults_send()) return 1;
  switch_off(kSigTopicDefaults);
  return back_to_prompt();
}

// The topics come from the SIG's record: without it nothing is sent, and
// the switch waits for a later session.
bool topic_defaults_due() { return (sig_flags() & kSigTopicDefaults) && sig_visit.record_loaded; }

// A forum read before: post, then read what is new.
int forum_visit() {
  if (forum_entry_wait()) return 1;
  if (interp.sig_skip) return 0;
  if (topic_defaults_due() && (topic_defaults_step() || run_line("waitfor FORUM>"))) return 1;
  if (back_to_prompt()) return 1;
  if (plan.pending_posts > 0 && forum_posts_send()) return 1;
  if (run_linef("forum %s.VRX %s.TMP 0", sig_visit.stem, sig_visit.stem)) return 1;
  if (visit_reads() && forum_read_new()) return 1;
  return capture_end();
}

// A forum never read: the forum watcher fetches its newest message only.
// The topic selection comes after the read here: the watcher works from
// the message count the host prints on entry, which the selection's lines
// would have passed over.
int forum_first_visit() {
  if (back_to_prompt()) return 1;
  if (run_linef("forum %s.VRX %s.TMP 1", sig_visit.stem, sig_visit.stem)) return 1;
  if (run_linef("waitfor %s FORUM>", sig_visit.sig_name_line) || capture_end()) return 1;
  if (interp.sig_skip) return 0;
  if (!reader.forum_entered) {
    forum_not_entered();
    return 0;
  }
  cfg->SigHighMsg[sig_visit.current_sig] = 1;
  settings_dirty = 1;
  read_method_spent();
  if (topic_defaults_due()) return topic_defaults_step();
  return 0;
}

// The fields of a queued post that its lines need: marking rewrites the
// mailbox's current record.
struct Post {
  int number;
  uint32_t reply_to;
  char to_id[13];
  char subject[41];
  char topic[20];
};

Post take_post() {
  const mail_record& r = mailbox.rec;
  Post p{};
  p.number = r.number;
  p.reply_to = static_cast<uint32_t>(r.reply_to);
  snprintf(p.to_id, sizeof p.to_id, "%s", r.to_id);
  snprintf(p.subject, sizeof p.subject, "%s", r.subject);
  snprintf(p.topic, sizeof p.topic, "%s", r.status);
  return p;
}

int post_send(const Post& p) {
  if (p.reply_to != 0) {
    if (back_to_prompt() || run_linef("answers FORUM> REPLY %lu", static_cast<unsigned long>(p.reply_to)) ||
        run_linef("answers To %s", p.to_id)) {
      return 1;
    }
  } else if (run_line("send add") || run_linef("answers To %s", p.to_id) ||
             run_linef("answers Subj %s", p.subject) || run_linef("answers ic %s", p.topic)) {
    return 1;
  }
  if (run_line("waitfor message")) return 1;
  host_pause(1);
  return run_linef("mailit M%d.MAI", p.number);
}

}  // namespace

int sig_forum_task() {
  if (plan.visits_left <= 0) return 0;
  sig_visit_prepare();
  reader.forum_entered = 0;
  // A name cut to three characters may end in a blank already ("PC ").
  const char* go = sig_visit.go_command;
  size_t n = strlen(go);
  if (n > 0 && go[n - 1] == ' ' ? run_linef("4answers > %sFORUM", go) : run_linef("4answers > %s FORUM", go)) {
    return 1;
  }
  int rc;
  if (sig_flags() & kSigTopicList) {
    rc = topic_list_fetch();
  } else if (cfg->SigHighMsg[sig_visit.current_sig] != 0) {
    rc = forum_visit();
  } else {
    rc = forum_first_visit();
  }
  reader.capture_pending_end = 0;
  return rc;
}

int forum_posts_send() {
  int sig = sig_visit.current_sig;
  while (plan.pending_posts > 0 && plan.sig_pending_posts[sig] > 0 && mail_find_pending(kKindForum, sig)) {
    if (post_send(take_post())) return 1;
    plan.pending_posts--;
    plan.sig_pending_posts[sig]--;
  }
  return back_to_prompt();
}

int topic_list_fetch() {
  const char* stem = sig_visit.stem;
  // The message count of a forum with no topics yet is answered with the
  // high number for its newest message; a forum read before keeps its own.
  bool keep_high = sig_table.rec.topic_count > 0 || cfg->SigHighMsg[sig_visit.current_sig] != 0;
  if (run_linef("forum %s.VRX %s.TMP %d", stem, stem, keep_high ? 2 : 1)) return 1;
  if (run_linef("waitfor %s FORUM>", sig_visit.sig_name_line) || run_line("textoff")) return 1;
  if (interp.sig_skip) return 0;
  if (!reader.forum_entered) {
    forum_not_entered();
    return 0;
  }
  char name[32];
  snprintf(name, sizeof name, "%s.TPC", stem);
  capture_open(name);
  static const char* const kLines[] = {
      "send /",
      "answers FORUM> set *",
      "answers FORUM> /WID 30",
      "answers FORUM> show",
      "answers FORUM> /WID 78",
      "answers FORUM> ex",
      "textoff",
  };
  for (const char* line : kLines) {
    if (run_line(line)) return 1;
  }
  app.captures_waiting = 1;
  if (run_line("waitfor made a change , N") || run_line("check FO FORUM>") || back_to_prompt()) return 1;
  reader.capture_pending_end = 0;
  return 0;
}

int topic_defaults_send() {
  current_sig = sig_visit.current_sig;
  if (run_line("answers FORUM> SET *")) return 1;
  const sig_record& r = sig_table.rec;
  for (int i = 0; i < r.topic_count && i < kMaxTopics; i++) {
    if (r.topic_read[i] == 0 && run_linef("answers FORUM> CLEAR %-3.3s", r.topic_name[i])) return 1;
  }
  if (run_line("answers FORUM> EXIT") || run_line("waitfor made a change , Y")) return 1;
  return run_line("check FO FORUM>");
}

int forum_read_new() {
  if (back_to_prompt()) return 1;
  reader.capture_pending_end = 1;
  // The SIG's own script runs before the read; one that ends with
  // "cancel" leaves the read out.
  if (sig_command_script()) {
    reader.capture_pending_end = 0;
    return interp.automation_active ? 0 : 1;
  }
  if (!interp.automation_active) return 1;
  if (run_linef("answers FORUM> %s", session.forum_read_command) ||
      run_linef("waitfor %s FORUM>", sig_visit.sig_name_line)) {
    return 1;
  }
  host_pause(1);
  reader.capture_pending_end = 0;
  read_method_spent();
  return 0;
}
