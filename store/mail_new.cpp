// store/mail_new.cpp -- new outgoing items, download requests, uploads and
// the message file of a new item.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

bool first_word_is(const char* text, const char* word) {
  while (*text == ' ') text++;
  size_t n = strlen(word);
  return strncasecmp(text, word, n) == 0 && (text[n] == 0 || text[n] == ' ');
}

void take_file(mail_record& r, const char* file) {
  if (file && strlen(file) > 1) {
    r.attachment = 1;
    field_set(r.file_name, sizeof r.file_name, file, 127);
  }
}

}  // namespace

void mail_today(char out[8]) {
  time_t now = clock_wall();
  tm t{};
  localtime_r(&now, &t);
  memset(out, 0, 8);
  snprintf(out, 8, "%2d-%s", t.tm_mday, kMonthWords[t.tm_mon % 12]);
}

void mail_new_upload(const char* file) {
  mail_record& r = mailbox.rec;
  r.done_number = 0;
  r.reply_to = 0;
  r.sig_index = int16_t(current_sig);
  bool binary = file_is_binary(file) != 0;
  r.attachment = binary ? 1 : 0;
  field_set(r.to_id, sizeof r.to_id, binary ? "DAT" : "ART", 12);
  field_set(r.file_name, sizeof r.file_name, file, 127);
  memset(r.address, 0, sizeof r.address);
  r.kind = kKindUpload;
}

int mail_new_outgoing(const char* to, const char* subject, const char* file,
                      const char* status, MailOrigin origin, int32_t reply_to) {
  mail_clear();
  mail_record& r = mailbox.rec;
  char recipient[sizeof r.address];
  field_set(recipient, sizeof recipient, origin == kOriginInternet ? "INTERNET" : to,
            sizeof recipient - 1);
  r.number = ++mailbox.last_number;
  r.done_number = 0;
  r.state = kStatePending;
  switch (origin) {
    case kOriginUpload:
      mail_new_upload(file);
      field_set(recipient, sizeof recipient, r.to_id, 12);
      break;
    case kOriginInternet:
      r.kind = kKindInternet;
      field_set(r.address, sizeof r.address, to, sizeof r.address - 1);
      take_file(r, file);
      break;
    case kOriginForum:
      r.kind = kKindForum;
      r.sig_index = int16_t(current_sig);
      r.reply_to = reply_to;
      break;
    case kOriginFileMail:
      r.kind = kKindFileMail;
      take_file(r, file);
      break;
    case kOriginMail:
    case kOriginListUpdate:
      r.kind = origin == kOriginListUpdate ? kKindListUpdate : kKindMail;
      if (first_word_is(recipient, "INTERNET")) r.kind = kKindInternet;
      break;
  }
  mail_today(r.date);
  field_set(r.subject, sizeof r.subject, subject, 40);
  field_set(r.status, sizeof r.status, status, 19);
  field_set(r.from_id, sizeof r.from_id, cfg->Username, 12);
  field_set_word_upper(r.to_id, sizeof r.to_id, recipient, 12);
  return mail_append();
}

int mail_new_download_request(bool typed_by_name) {
  mail_record& r = mailbox.rec;
  r.number = ++mailbox.last_number;
  r.done_number = 0;
  r.reply_to = 0;
  r.sig_index = int16_t(current_sig);
  r.attachment = 0;
  r.text_offset = 0;
  r.text_length = 0;
  r.kind = kKindDownload;
  r.state = kStatePending;
  if (typed_by_name) {
    mail_today(r.to_id);
    field_set(r.from_id, sizeof r.from_id, "UNKNOWN", 12);
    field_set(r.date, sizeof r.date, "UNKNOWN", 7);
  }
  r.file_name[sizeof r.file_name - 1] = 0;
  return mail_append();
}

int mail_new_message_file() {
  int n = mailbox.last_number + 1;
  char name[32];
  mail_side_name(name, sizeof name, n, "mai");
  FILE* f = dos_fopen(name, "wb");
  bool ok = f && fputs("\r\n", f) >= 0;
  int why = errno;
  if (f && fclose(f) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    char text[160];
    snprintf(text, sizeof text, "\nCan not create the message file %s\norvik: %s: %s\n", name, name,
             strerror(why));
    cleanup_fatal(10, text);
  }
  return n;
}
