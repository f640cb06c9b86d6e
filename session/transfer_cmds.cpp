// session/transfer_cmds.cpp -- the command letters that move files:
// "xmodem" (upload), "ymodem" (download), "mailit" (typed text) and "forum"
// (a captured forum read).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "transfer/received.h"
#include "transfer/transfer.h"

namespace {

constexpr int kProtocolZmodem = 4;

// The transfer is only one step of the current item, which its task marks
// once the host has taken the whole of it: a mail whose file goes to the
// workspace first, or a file for a database, which counts once the host
// has filed it.
bool upload_is_a_step() {
  const mail_record& r = mailbox.rec;
  return r.kind == kKindFileMail || r.kind == kKindUpload || (r.kind == kKindInternet && r.attachment == 1);
}

// The host's "Ok" before a download, and the file's length when the line
// gives it ("(N bytes)"; -1 when it does not).  0 the "Ok" came.
int download_ok_wait(long* announced) {
  *announced = -1;
  char reply[kReplyBuffer];
  for (int lines = 0; lines < 30; lines++) {
    int result = host_read_reply(reply, 30);
    const char* ok = strstr(reply, "Ok");
    if (ok) {
      const char* open = strchr(ok, '(');
      long n;
      char unit[8];
      if (open && sscanf(open + 1, "%ld %7[a-z]", &n, unit) == 2 && strcmp(unit, "bytes") == 0) *announced = n;
      return 0;
    }
    if (result != 0) return 1;
  }
  return 1;
}

std::string in_dir(const char* dir, const char* name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':') path += '/';
  return path.append(name);
}

bool only_padding(const char* path, long from) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return false;
  bool pad = fseek(f, from, SEEK_SET) == 0;
  for (int c; pad && (c = fgetc(f)) != EOF;) pad = c == kSub;
  fclose(f);
  return pad;
}

// A file of a database entry: under the request's own name, whatever the
// host calls it, in the directory the name gives, else in the download
// directory.  0 it came whole: as long as announced, the padding of an
// XMODEM block cut off.
int entry_file_download(const char* request, long announced) {
  const char* name = request;
  for (const char* p = request; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  char dir[sizeof transfer_request];
  if (name != request) {
    snprintf(dir, sizeof dir, "%.*s", int(name - request), request);
  } else {
    snprintf(dir, sizeof dir, "%s", strlen(cfg->FilePath) > 1 ? cfg->FilePath : "");
  }
  if (dir[0] && !dos_is_directory(dir)) {
    notify_sessionf("\nNo directory %s for %s: the download waits for the next session.\n", dir, name);
    return 1;
  }
  int code = transfer_protocol;
  bool batch_kind = code >= 3 && code <= 5;   // received inside the directory itself
  std::string target = dir[0] ? in_dir(dir, "") : std::string();
  snprintf(transfer_request, sizeof transfer_request, "%s", batch_kind ? "" : target.c_str());
  received_store_as(name);
  transfer_download_dir_set(dir);
  transfer_use_download_dir(batch_kind && dir[0]);
  int failed = transfer_download();
  transfer_use_download_dir(0);
  transfer_download_dir_set("");
  received_store_as("");
  if (failed || announced < 0) return failed;
  std::string path = in_dir(dir, received_last_name());
  long size = dos_file_size(path.c_str());
  bool xmodem_family = code < 4 || code > 5;
  if (size > announced && xmodem_family && only_padding(path.c_str(), announced)) {
    if (dos_truncate(path.c_str(), announced) == 0) size = announced;
  }
  if (size == announced) return 0;
  notify_sessionf("\n%s came with %ld bytes of %ld: not complete.\n", path.c_str(), size, announced);
  if (xmodem_family) dos_remove(path.c_str());
  return 1;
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
    if (!upload_is_a_step()) mail_mark_sent(0);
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
  long announced;
  if (download_ok_wait(&announced) != 0) {
    mail_mark_sent(1);
    stop_automation();
    return;
  }
  if (name[0] == '\0' || strcasecmp(name, "Default") == 0) {
    snprintf(name, sizeof name, "DAT%04d.BIN", ++interp.download_number);
  }
  int failed;
  if (interp.group3_active) {
    failed = entry_file_download(name, announced);
  } else {
    snprintf(transfer_request, sizeof transfer_request, "%s", name);
    failed = transfer_download();
  }
  char reply[kReplyBuffer];
  host_read_reply(reply, 30);
  send_cr_line("/");
  if (failed) {
    stop_automation();
    return;
  }
  if (!plan.download_part) mail_mark_sent(0);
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
