// tasks/database.cpp -- the line sequences of a SIG's databases: uploads
// through the SUBMIT form, downloads at "ACTION>", the catalog listings.
#include "tasks/database.h"

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "session/protocol.h"
#include "store/forums.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/forum.h"
#include "tasks/mail.h"
#include "transfer/transfer.h"

namespace {

constexpr int kZmodem = 4, kYmodemBatch = 5;
constexpr char kMemberTaken = '2';   // a group member that has come

// The fields of a queued item that its lines need: marking rewrites the
// mailbox's current record.
struct Item {
  int number;
  char file_name[128];
  char subject[41];
  char topic[20];    // the first word of the status
  char mask[33];     // a download's part mask
};

Item take_item() {
  const mail_record& r = mailbox.rec;
  Item it{};
  it.number = r.number;
  snprintf(it.file_name, sizeof it.file_name, "%s", r.file_name);
  snprintf(it.subject, sizeof it.subject, "%s", r.subject);
  sscanf(r.status, "%19s", it.topic);
  sscanf(r.address, "%32s", it.mask);
  return it;
}

const char* bare_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return base;
}

// The area a line names: the item's topic, or in a custom area the SIG
// itself ("DA " and its name the first time in).
void area_text(const Item& it, bool first_in, char* out, size_t size) {
  if (!sig_visit.custom_area) {
    snprintf(out, size, "%s", it.topic);
  } else if (first_in) {
    snprintf(out, size, "DA %s", sig_visit.sig_name_line);
  } else {
    snprintf(out, size, "%s", sig_visit.sig_name_line);
  }
}

bool uploads_left(int sig) {
  return plan.pending_uploads > 0 && plan.sig_pending_uploads[sig] > 0 && mail_find_pending(kKindUpload, sig);
}

bool downloads_left(int sig) {
  return plan.pending_downloads > 0 && plan.sig_pending_downloads[sig] > 0 && mail_find_pending(kKindDownload, sig);
}

// The form up to its upload command: description, topic, file type,
// keywords, title and protocol, every line in group 3.
int submit_form(const Item& it, const char* area) {
  char text[32];
  snprintf(text, sizeof text, "M%d.MAI", it.number);
  char keys[32];
  snprintf(keys, sizeof keys, "M%d.KEY", it.number);
  if (run_line("3answers SUBMIT> des") || run_line("3waitfor Help") || run_line("3send CR") ||
      run_linef("3mailit %s", text) || run_linef("3answers SUBMIT> Top %s", area) ||
      run_line("3answers SUBMIT> file Program") || run_line("3answers SUBMIT> key") || run_line("3send other") ||
      run_line("3pause 1") || run_linef("3mailit %s", keys) || run_line("3pause 1") || run_line("3send /") ||
      run_linef("3answers SUBMIT> name %s", it.subject) ||
      run_linef("3answers SUBMIT> cho %s", protocol_choice_word()) || run_line("3answers SUBMIT> upl")) {
    return 1;
  }
  int code = transfer_protocol;
  if (code == kZmodem || code == kYmodemBatch) {
    if (run_line("3answers ? y")) return 1;
    return code == kZmodem ? run_line("3send CR") : 0;
  }
  if (run_linef("3answers Filename %s", bare_name(it.file_name))) return 1;
  return run_line("3answers ? n");
}

// After the file went: the host's next prompt is the sign that it filed
// the entry.  Without it the upload stays queued when the line is gone
// (the next session sends it once), and fails on a live line.  A "/" then
// brings the prompt back for the lines that leave the form.
int upload_confirm() {
  char reply[kReplyBuffer];
  int confirmed = 0;
  for (int lines = 0; lines < 100 && !confirmed; lines++) {
    int result = host_read_reply(reply, 30);
    if (result == 2) confirmed = 1;
    if (result == 1) break;
  }
  if (confirmed) {
    mail_mark_sent(0);
  } else if (interp.automation_active && line_carrier()) {
    mail_mark_sent(1);
    notify_beep(1);
  }
  return back_to_prompt();
}

int upload_send(const Item& it, int i) {
  if (run_line("4pause 1")) return 1;
  if (i == 0 && run_line("send exit")) return 1;
  char area[48];
  area_text(it, i == 0, area, sizeof area);
  if (back_to_prompt()) return 1;
  if (i == 0) {
    if (run_linef("answers > DA %s", area)) return 1;
  } else {
    if (run_linef("answers > SET %s", area)) return 1;
    host_pause(4);
    if (back_to_prompt()) return 1;
  }
  plan.sig_db_visited = 1;
  if (back_to_prompt() || run_line("answers > sub des") || run_line("waitfor complete , no") || back_to_prompt()) {
    return 1;
  }
  if (submit_form(it, area)) return 1;
  if (interp.group3_failed) {
    mail_mark_sent(1);
    notify_beep(1);
    return 0;
  }
  if (run_linef("3xmodem %s go page ID 100", it.file_name)) return 1;
  if (interp.group3_failed) {
    if (run_line("answers uploading no")) return 1;
    mail_mark_sent(1);
    notify_beep(1);
    return 0;
  }
  int code = transfer_protocol;
  if ((code == kZmodem || code == kYmodemBatch) && run_linef("answers ? %s", bare_name(it.file_name))) return 1;
  return upload_confirm();
}

// The members a part mask asks for, each under its own local name; the
// request counts as done once none is missing.  A mask that asks for
// nothing leaves the request as it is.
int members_fetch(Item& it) {
  bool first = true;
  for (int p = 1; it.mask[p - 1]; p++) {
    char c = it.mask[p - 1];
    if (c != '1' && c != kMemberTaken) continue;
    bool first_taken = first;
    first = false;
    if (c != '1') continue;
    if (interp.group3_failed) return 0;
    char command[24], name[128];
    protocol_download_command(p, command, sizeof command);
    group_member_name(it.file_name, p, first_taken, name, sizeof name);
    plan.download_part = 1;
    int stopped = run_linef("3answers ACTION> %s", command) || run_linef("3ymodem %s %s", name, sig_visit.sig_name_line);
    plan.download_part = 0;
    if (stopped) return 1;
    if (interp.group3_failed) return 0;
    it.mask[p - 1] = kMemberTaken;
    snprintf(mailbox.rec.address, sizeof mailbox.rec.address, "%s", it.mask);
    mail_rewrite();
  }
  if (!strchr(it.mask, '1') && strchr(it.mask, kMemberTaken)) mail_mark_sent(0);
  return 0;
}

int download_fetch(Item& it, int i) {
  interp.group3_active = 1;
  char area[48];
  area_text(it, i == 0 && !plan.sig_db_visited, area, sizeof area);
  const char* area_line = "3answers > SET %s";
  if (i == 0) {
    if (run_line("4pause 1") || run_line("send exit")) return 1;
    area_line = "3answers > DA %s";
  } else if (interp.group3_failed) {
    area_line = "3answers > %s";
  }
  if (back_to_prompt() || run_linef(area_line, area)) return 1;
  plan.sig_db_visited = 1;
  if (run_linef("3answers > READ %s", it.subject) || run_line("3send /")) return 1;
  if (it.mask[0]) return members_fetch(it);
  char command[24];
  protocol_download_command(1, command, sizeof command);
  if (run_linef("3answers ACTION> %s", command)) return 1;
  return run_linef("3ymodem %s %s", it.file_name, sig_visit.sig_name_line);
}

}  // namespace

void group_member_name(const char* file_name, int position, bool first, char* out, int size) {
  if (first) {
    snprintf(out, size_t(size), "%s", file_name);
    return;
  }
  const char* base = bare_name(file_name);
  const char* dot = strrchr(base, '.');
  int stem = int(dot ? dot - file_name : strlen(file_name));
  snprintf(out, size_t(size), "%.*s.%03d", stem, file_name, position);
}

int sig_uploads() {
  int sig = sig_visit.current_sig;
  int16_t protocol = transfer_protocol;
  for (int i = 0; uploads_left(sig); i++) {
    Item it = take_item();
    int rc = upload_send(it, i);
    transfer_protocol = protocol;
    if (rc) return 1;
    plan.pending_uploads--;
    plan.sig_pending_uploads[sig]--;
    if (run_line("4pause 1") || run_line("answers > Ex")) return 1;
  }
  return 0;
}

int sig_downloads() {
  int sig = sig_visit.current_sig;
  int i = 0;
  for (; downloads_left(sig); i++) {
    Item it = take_item();
    if (download_fetch(it, i)) return 1;
    plan.pending_downloads--;
    plan.sig_pending_downloads[sig]--;
    host_pause(2);
  }
  // The pause after the last file may have taken the host's prompt: a "/"
  // brings it back for the exit.
  if (i == 0) return 0;
  return back_to_prompt() || run_line("4answers > exit");
}

int catalog_update() {
  int sig = sig_visit.current_sig;
  sig_table.reference_date[0] = '\0';
  current_sig = sig;
  if (run_line("4send /") || run_line("answers > exit") || run_line("waitfor DBASES:XXX")) return 1;
  interp.group3_active = 1;
  char capture[32];
  snprintf(capture, sizeof capture, "%s.DB", sig_visit.stem);
  capture_open(capture);
  host_pause(1);
  bool first = true;
  for (int n = 1;; n++) {
    int r = topic_select(n);
    if (r == 0) break;
    if (r == 100) continue;
    char topic[kLineBufferSize];
    snprintf(topic, sizeof topic, "%s", words.line);
    const char* name = sig_visit.sig_name_line;
    int rc;
    if (!sig_visit.custom_area) {
      rc = run_linef(first ? "send DA %s" : "send SET %s", topic);
    } else if (!first) {
      rc = run_linef("send SET %s", name);
    } else {
      rc = run_linef(plan.sig_db_visited ? "send DA %s" : "send DA DA %s", name);
    }
    if (rc || run_line("waitfor DBASES:XXXX") || back_to_prompt()) return 1;
    reader.capture_pending_end = 1;
    if (r == 99) {
      rc = run_line("answers > DIR FULL NS") || back_to_prompt() || run_line("waitfor DBASES:XXXX");
    } else {
      rc = run_line("answers > R") || run_linef("newcat %s", sig_table.reference_date);
    }
    reader.capture_pending_end = 0;
    if (rc) return 1;
    if (sig_visit.custom_area) break;
    first = false;
  }
  cfg->SigFlags[sig] &= uint16_t(~kSigCatalog);
  settings_dirty = 1;
  if (run_line("4textoff ")) return 1;
  sig_table.reference_date[0] = '\0';
  return back_to_prompt();
}
