// tasks/mail.cpp -- sending queued mail, fetching new mail, clearing the
// service mailbox.
#include "tasks/mail.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "session/line.h"
#include "session/host.h"
#include "session/interp.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "tasks/command_file.h"
#include "tasks/plan.h"
#include "transfer/transfer.h"

namespace {

// The fields of the queued item that the lines need: the mailbox's current
// record changes under the lines (marking rewrites it).
struct Item {
  int number;
  int kind;
  int cc;
  char to_id[13];
  char subject[41];
  char file_name[128];
  char address[232];
  char text_file[140];
};

Item take_item() {
  const mail_record& r = mailbox.rec;
  Item it{};
  it.number = r.number;
  it.kind = r.kind;
  it.cc = strcmp(r.status, "PENDING_CC") == 0;
  snprintf(it.to_id, sizeof it.to_id, "%s", r.to_id);
  snprintf(it.subject, sizeof it.subject, "%s", r.subject);
  snprintf(it.file_name, sizeof it.file_name, "%s", r.file_name);
  snprintf(it.address, sizeof it.address, "%s", r.address);
  if (r.attachment == 1) {
    snprintf(it.text_file, sizeof it.text_file, "%s", r.file_name);
  } else {
    snprintf(it.text_file, sizeof it.text_file, "M%d.MAI", r.number);
  }
  return it;
}

// The mail area's prompt is open between "send MAIL" and "MAIL> Exit".
struct MailArea {
  bool open = false;
  bool mail_mail_sent = false;  // "MAIL MAIL" goes out at most once per task
};

// The first entry into the mail area from the main prompt goes two levels
// at once ("MAIL MAIL").
bool first_from_main(MailArea& area) {
  if (interp.at_main_prompt == 1 && !plan.mail_area_visited && !area.mail_mail_sent) {
    area.mail_mail_sent = true;
    return true;
  }
  return false;
}

int open_mail_area(MailArea& area) {
  if (area.open) return 0;
  host_pause(1);
  if (run_line(first_from_main(area) ? "send MAIL MAIL" : "send MAIL")) return 1;
  if (item_group_start()) return 1;
  area.open = true;
  return 0;
}

int close_mail_area(MailArea& area) {
  if (!area.open) return 0;
  area.open = false;
  if (run_line("answers MAIL> Exit")) return 1;
  host_pause(2);
  return back_to_prompt();
}

// "answers To: ..." for the item; `prefix` is "" or "1".
int recipient_line(const Item& it, const char* prefix) {
  if (strstr(it.to_id, ".DIS")) {
    char list[13];
    snprintf(list, sizeof list, "%s", it.to_id);
    if (char* dot = strrchr(list, '.')) *dot = 0;
    return run_linef("%sanswers To: @%s", prefix, list);
  }
  if (strcmp(it.to_id, "INTERNET") == 0) return run_linef("%sanswers To: %s", prefix, it.file_name);
  return run_linef("%sanswers To: %s", prefix, it.to_id);
}

// Upload protocol of mail files: YMODEM unless ZMODEM or YMODEM batch is set.
int upload_protocol_begin() {
  int saved = transfer_protocol;
  if (transfer_protocol != 4 && transfer_protocol != 5) transfer_protocol = 2;
  return saved;
}

const char* upload_word() {
  if (transfer_protocol == 5) return "ybup";
  if (transfer_protocol == 4) return "zup";
  return "yup";
}

// Uploads the item's file to the workspace as TMPn.UPL; `name` gets the name.
int workspace_upload(const Item& it, char* name, size_t size) {
  int saved = upload_protocol_begin();
  int rc = 0;
  if (!rc) rc = run_line("2send MAIL");
  if (!rc) host_pause(2);
  if (!rc) rc = run_line("1send /");
  if (!rc) rc = run_line("1answers > work");
  if (!rc) rc = run_line("1answers WS> dele tmp*.upl;*/noc");
  if (!rc) rc = item_group_start();
  snprintf(name, size, "TMP%d.UPL", ++plan.upload_number);
  if (!rc) rc = run_linef("1answers WS> %s %s", upload_word(), name);
  if (!rc && (transfer_protocol == 4 || transfer_protocol == 5)) rc = run_line("1send CR");
  if (!rc) rc = run_linef("1xmodem %s go page ID 1", it.file_name);
  transfer_protocol = saved;
  return rc;
}

int send_file_item(const Item& it, MailArea& area) {
  if (area.open) {
    area.open = false;
    if (run_line("answers MAIL> Exit")) return 1;
  }
  char name[32];
  if (workspace_upload(it, name, sizeof name)) return 1;
  if (interp.skip_item) {
    if (item_group_start()) return 1;
    if (back_to_prompt()) return 1;
    return run_line("answers WS> ex");
  }
  if (run_line("1waitfor =") || back_to_prompt() || run_line("answers WS> ex")) return 1;
  if (run_line(first_from_main(area) ? "1answers > mail mail" : "1answers > mail")) return 1;
  if (run_linef("1answers MAIL> send %s /%s", name, it.cc ? "CC" : "NOCC")) return 1;
  area.open = true;
  if (recipient_line(it, "1")) return 1;
  if (it.cc && cc_send(it.number)) return 1;
  if (run_linef("1answers Subj %s", it.subject)) return 1;
  if (!interp.skip_item) mark_when_confirmed();
  return item_group_start();
}

int send_text_item(const Item& it, MailArea& area) {
  if (open_mail_area(area)) return 1;
  if (run_line(it.cc ? "answers MAIL> send /CC" : "answers MAIL> send /NOCC")) return 1;
  if (recipient_line(it, "")) return 1;
  if (it.cc && cc_send(it.number)) return 1;
  if (run_linef("answers Subj %s", it.subject)) return 1;
  if (run_line("2waitfor cancel") || run_line("1waitfor quit:")) return 1;
  return run_linef("mailit %s", it.text_file);
}

// Reads replies until a prompt or a time-out; `errors` also stops at an
// error reply.  Returns the last result.
int read_to_prompt(int count, bool errors) {
  char buf[kReplyBuffer];
  for (;;) {
    int r = host_read_reply(buf, count);
    if (r != 0 || !interp.automation_active || interp.stop_requested) return r;
    if (errors && error_watch(buf)) return r;
  }
}

}  // namespace

int run_linef(const char* fmt, ...) {
  char line[kLineBufferSize];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  return run_line(line);
}

int back_to_prompt() { return run_line("send /"); }
int item_group_start() { return run_line("jj,jj,jj"); }
int item_group_end() { return run_line("kk,kk,kk"); }
int capture_end() { return run_line("textoff") || back_to_prompt(); }

int cc_send(int number) {
  line_put(18);
  if (run_line("waitfor CC")) return 1;
  char name[32];
  snprintf(name, sizeof name, "M%d.CC", number);
  command_file_run(name);
  return interp.automation_active ? 0 : 1;
}

// Makes the next queued item of `kind` current.  When none is left the
// count is done and the host goes back to its prompt.  0 found, 1 none
// left, -1 the automation stopped.
static int next_pending(int kind, int16_t& count) {
  if (mail_find_pending(kind, 0)) return 0;
  count = 0;
  return back_to_prompt() ? -1 : 1;
}

int mail_send() {
  MailArea area;
  for (int n = plan.pending_mail; n > 0; n--) {
    int got = next_pending(kKindMail, plan.pending_mail);
    if (got < 0) return 1;
    if (got > 0) break;
    Item it = take_item();
    if (it.kind == kKindFileMail ? send_file_item(it, area) : send_text_item(it, area)) return 1;
  }
  if (close_mail_area(area)) return 1;
  return item_group_end();
}

int list_files_send() {
  if (run_line("send WORK")) return 1;
  for (int n = plan.pending_lists; n > 0; n--) {
    int got = next_pending(kKindListUpdate, plan.pending_lists);
    if (got < 0) return 1;
    if (got > 0) break;
    char list[41];
    snprintf(list, sizeof list, "%s", mailbox.rec.subject);
    plan.file_mail = 1;
    int saved = upload_protocol_begin();
    host_pause(2);
    int rc = run_line("1send /");
    if (!rc) rc = run_linef("1answers WS> %s %s", upload_word(), list);
    if (!rc && (transfer_protocol == 4 || transfer_protocol == 5)) rc = run_line("1send CR");
    if (!rc) rc = run_linef("1xmodem %s go page ID 1", list);
    transfer_protocol = saved;
    if (rc || run_line("1waitfor =") || back_to_prompt()) return 1;
  }
  if (run_line("answers > PURGE") || run_line("answers > Exit")) return 1;
  host_pause(2);
  if (back_to_prompt()) return 1;
  plan.file_mail = 0;
  return 0;
}

int internet_mail_send() {
  MailArea area;
  for (int n = plan.pending_internet; n > 0; n--) {
    int got = next_pending(kKindInternet, plan.pending_internet);
    if (got < 0) return 1;
    if (got > 0) break;
    Item it = take_item();
    plan.file_mail = mailbox.rec.attachment == 1;
    char name[32] = "";
    if (plan.file_mail) {
      if (area.open) {
        area.open = false;
        if (run_line("answers MAIL> Exit")) return 1;
      }
      if (workspace_upload(it, name, sizeof name)) return 1;
      if (interp.skip_item) {
        if (item_group_start()) return 1;
        area.open = false;
      } else if (run_line("1waitfor =")) {
        return 1;
      }
      if (back_to_prompt() || run_line("answers WS> ex") || item_group_start()) return 1;
    }
    if (open_mail_area(area)) return 1;
    if (back_to_prompt()) return 1;
    if (!interp.skip_item) {
      // The address is the first word of `address`; a missing one is taken
      // from the subject, which then becomes "Internet Mail".
      char address[232] = "", subject[41];
      sscanf(it.address, "%231s", address);
      snprintf(subject, sizeof subject, "%s", it.subject);
      if (strlen(address) < 3) {
        if (sscanf(it.subject, "%231s", address) != 1) address[0] = 0;
        snprintf(subject, sizeof subject, "Internet Mail");
      }
      if (plan.file_mail ? run_linef("1answers MAIL> send %s /NOCC", name)
                         : run_line("answers MAIL> send /NOCC")) {
        return 1;
      }
      if (run_linef("answers To: INTERNET\"%s\"", address)) return 1;
      if (run_linef("answers Subj %s", subject)) return 1;
      if (plan.file_mail) {
        mark_when_confirmed();
      } else if (run_line("waitfor quit:") || run_linef("mailit %s", it.text_file)) {
        return 1;
      }
    }
  }
  if (close_mail_area(area)) return 1;
  return item_group_end();
}

void mail_fetch() {
  interp.carrier_watch = 1;
  if (!reader.mail_waiting) return;
  plan.mail_fetched = 1;
  import_flags.mail_expected = 1;
  app.captures_waiting = 1;
  app.session_completed = 1;
  host_pause(2);
  check("/LEN 10", ">");
  host_pause(2);
  check(interp.at_main_prompt ? "MAI MAI" : "MAI", "MAIL>");
  capture_open("mail.tmp");
  plan.mail_area_visited = 1;

  // Mail that carries files is moved to the workspace one item at a time.
  send_raw("Search [*Binary*\r");
  char buf[kReplyBuffer];
  for (;;) {
    int r;
    for (;;) {
      r = host_read_reply(buf, 90);
      if (!interp.automation_active) return;
      if (binary_mail_watch(buf)) break;
      if (r == 1 && !reader.binary_mail_found) {
        line_put(kSub);
        host_pause(2);
        send_cr_line("/LEN 0");
        capture_close();
        return;
      }
      if (r != 0) break;
    }
    bool over = strstr(buf, "No more m") || strstr(buf, "No message");
    if (over || r != 0) break;
    reader.binary_mail_count++;
    reader.binary_mail_found = 1;
    char line[64];
    snprintf(line, sizeof line, "Ext/Noh tmp%d.bin", reader.binary_mail_count);
    answer("MAIL>", line);
    answer("MAIL>", "MOV MAIL");
    for (;;) {
      int rr = host_read_reply(buf, 60);
      if (rr != 0 || !interp.automation_active) break;
      if (error_watch(buf)) {
        send_cr_line("MOV MAIL");
        break;
      }
    }
    send_raw("Search\r");
  }

  send_cr_line("EXT/ALL TT");
  read_to_prompt(60, false);
  capture_close();
  send_cr_line("MOV/ALL MAIL");
  read_to_prompt(60, true);
  line_put(kSub);
  host_pause(2);
  send_cr_line("/LEN 0");
  host_read_reply(buf, 60);
}

int mailbox_clear() {
  if (reader.mail_waiting && plan.retrieve_mail) {
    notify_beep(3);
    notify_session("\n\nYou have new mail.  Mail Deletions postponed.\n\n");
    return 0;
  }
  static const char* const kLines[] = {
      "send go mail mail",           "answers MAIL> select mail",
      "answers MAIL> dele/all",      "answers MAIL> compress",
      "answers MAIL> exit",          "answers > work",
      "answers > PURGE",             "answers > UNPRO *.*",
      "answers > DELETE MAIL.OLD;*/noc", "answers > DELETE TMP*.UPL;*/noc",
      "answers > DELETE TMP*.BIN;*/noc",
  };
  for (const char* line : kLines) {
    if (run_line(line)) return 1;
  }
  plan.clear_mailbox = 0;
  cfg->SessionFlags &= uint16_t(~kClearMailbox);
  session_switches.clear_mailbox = 0;
  settings_dirty = 1;
  return 0;
}
