// session/transfer_cmds.cpp -- the command letters that move files:
// "xmodem" (upload), "ymodem" (download), "mailit" (typed text) and "forum"
// (a captured forum read).
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/settings.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "store/mailbox.h"
#include "transfer/transfer.h"

namespace {

constexpr int kProtocolZmodem = 4;

// The current item is a mail whose file goes to the workspace first.
bool upload_is_mail_file() {
  const mail_record& r = mailbox.rec;
  return r.kind == kKindFileMail || (r.kind == kKindInternet && r.attachment == 1);
}

}  // namespace

void cmd_xmodem() {
  snprintf(transfer_request, sizeof transfer_request, "%s", word(1));
  int binary = file_is_binary(transfer_request);
  if (transfer_protocol == kProtocolZmodem) {
    answer("TEXT", binary ? "B" : "T");
  } else {
    answer("text", binary ? "N" : "Y");
  }
  if (host_wait_text("Ok", 20) != 0) {
    stop_automation();
    return;
  }
  if (transfer_upload() == 0) {
    // A mail's file is only its first step: the mail task marks the item
    // once the host has sent the mail itself.
    if (!upload_is_mail_file()) mail_mark_sent(0);
    return;
  }
  if (!line_carrier()) {
    stop_automation();
    return;
  }
  mail_mark_sent(1);
  if (mailbox.rec.kind == kKindListUpdate) stop_automation();
  if (interp.group3_active) interp.group3_failed = 1;
  for (int i = 0; i < 3; i++) line_put(kEtx);
  if (interp.item_group) {
    interp.skip_item = 1;
    line_put(kSub);
    line_put(kSub);
  }
}

void cmd_ymodem() {
  char name[sizeof transfer_request];
  snprintf(name, sizeof name, "%s", word(1));
  if (host_wait_text("Ok", 30) != 0) {
    mail_mark_sent(1);
    stop_automation();
    return;
  }
  if (name[0] == '\0' || strcasecmp(name, "Default") == 0) {
    snprintf(name, sizeof name, "DAT%04d.BIN", ++interp.download_number);
  }
  snprintf(transfer_request, sizeof transfer_request, "%s", name);
  int into_file_path = interp.group3_active && transfer_protocol >= 3 && transfer_protocol <= 5;
  transfer_use_download_dir(into_file_path);
  int failed = transfer_download();
  transfer_use_download_dir(0);
  char reply[kReplyBuffer];
  host_read_reply(reply, 30);
  send_cr_line("/");
  if (failed) {
    stop_automation();
    return;
  }
  mail_mark_sent(0);
}

void cmd_mailit() {
  char name[kLineBufferSize];
  snprintf(name, sizeof name, "%s", word(1));
  int failed = text_upload(name);
  host_pause(1);
  line_put(kSub);
  if (failed) {
    mail_mark_sent(1);
  } else if (!interp.group3_active) {
    mark_when_confirmed();
  }
}

void cmd_forum() {
  snprintf(transfer_request, sizeof transfer_request, "%s", word(2));
  capture_open(transfer_request);
  int mode = atoi(word(words.count - 1));
  char reply[kReplyBuffer];
  for (;;) {
    int result = host_read_reply(reply, 60);
    if (!interp.automation_active) return;
    int seen = forum_watch(reply, mode);
    if (seen == 3) {
      stop_automation();
      return;
    }
    if (seen == 2) continue;
    if (seen != 0) return;
    if (result != 0) return;
  }
}
