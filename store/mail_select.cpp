// store/mail_select.cpp -- stepping through and listing the mailbox by
// selection mode.
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "platform/dos.h"
#include "store/mail_io.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

enum Pick { kSkip, kTake, kTakeAndMarkRead };

// Internet mail counts as class 1 beside ordinary mail.
int mail_class(int kind) { return kind == kKindInternet ? 1 : kind; }

bool status_is(const mail_record& r, const char* word) {
  return strncmp(r.status, word, sizeof r.status) == 0;
}

bool is_pending(const mail_record& r) {
  return r.state == kStatePending && mail_class(r.kind) <= 2 && r.done_number == 0;
}

bool is_sig_file(const mail_record& r) {
  return r.sig_index == current_sig && r.kind == mailbox.sig_files_kind;
}

Pick step_pick(int mode, const mail_record& r) {
  if (r.number == 0 || r.state == kStateDeleted) return kSkip;
  switch (mode) {
    case kModeNew:
      return r.done_number > 0 && status_is(r, "UNREAD") ? kTakeAndMarkRead : kSkip;
    case kModeUnsent:
      return r.state == kStatePending && mail_class(r.kind) <= 2 && r.number > 0 ? kTake : kSkip;
    case kModeRead:
      return r.state == kStateRead && mail_is_mail_kind(r.kind) ? kTake : kSkip;
    case kModeAll:
      if (is_pending(r)) return kSkip;
      if (status_is(r, "UNREAD")) return kTakeAndMarkRead;
      return mail_is_mail_kind(r.kind) ? kTake : kSkip;
    case kModeSigFiles:
      return is_sig_file(r) ? kTake : kSkip;
    default:
      return kSkip;
  }
}

bool list_pick(int mode, const mail_record& r) {
  if (r.number == 0 || r.state == kStateDeleted) return false;
  switch (mode) {
    case kModeNew: return r.done_number >= 1 && status_is(r, "UNREAD");
    case kModeUnsent: return is_pending(r);
    case kModeRead:
      return r.done_number >= 1 && mail_is_mail_kind(r.kind) && !status_is(r, "UNREAD");
    case kModeAll: return !is_pending(r) && mail_is_mail_kind(r.kind);
    case kModeCountUnread:
      return r.done_number >= 1 && strncmp(r.status, "UNREAD", 6) == 0;
    case kModeSigFiles: return is_sig_file(r);
    default: return false;
  }
}

// What follows a successful step: the mode may mark the item read, and a
// received text is loaded for the viewer.
void after_step(Pick pick) {
  mailbox.text_loaded = 0;
  if (pick == kTakeAndMarkRead) mail_mark_read();
  const mail_record& r = mailbox.rec;
  bool received = status_is(r, "UNREAD") || status_is(r, "READ");
  if (received && r.kind >= 0 && mail_text_load() != 0) notify_beep(1);
}

}  // namespace

int mail_is_mail_kind(int kind) { return mail_class(kind) <= 1 ? 1 : 0; }

int mail_first(int mode) {
  mailbox.pos = 0;
  mail_clear();
  return mail_next(mode);
}

int mail_next(int mode) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  mail_record r;
  Pick pick = kSkip;
  long pos = mailbox.pos + kMailRecordSize;   // the current record is stepped over
  for (; mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    pick = step_pick(mode, r);
    if (pick != kSkip) break;
  }
  fclose(f);
  if (pick == kSkip) return 0;   // nothing further: the current item stays
  mailbox.rec = r;
  mailbox.pos = pos;
  after_step(pick);
  return 1;
}

int mail_previous(int mode) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  long begin = mailbox.pos;
  long found = 0;
  Pick pick = kSkip;
  mail_record r;
  for (long pos = kMailRecordSize; pos < begin && mail_io_read(f, pos, &r) == 0;
       pos += kMailRecordSize) {
    Pick p = step_pick(mode, r);
    if (p != kSkip) found = pos, pick = p;
  }
  fclose(f);
  if (found == 0) {
    mailbox.pos = 0;
    mail_clear();
    return 0;
  }
  mailbox.pos = found;
  if (mail_reread() != 0) return 0;
  after_step(pick);
  return 1;
}

int mail_list(int mode) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  int rows = 0;
  mail_record r;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    if (mode != kModeCountUnread && (rows >= kMailListMax || mail_hook_key_waiting())) break;
    if (!list_pick(mode, r)) continue;
    rows++;
    if (mode != kModeCountUnread) mail_hook_row(r);
  }
  fclose(f);
  if (mode == kModeCountUnread) mailbox.unread_count = int16_t(rows);
  return rows;
}

int mail_list_updates() {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  int rows = 0;
  mail_record r;
  for (long pos = kMailRecordSize; rows < kMailListMax && mail_io_read(f, pos, &r) == 0;
       pos += kMailRecordSize) {
    if (r.number == 0 || r.state == kStateDeleted) continue;
    if (r.kind != kKindListUpdate || r.sig_index != 0) continue;
    rows++;
    mail_hook_row(r);
  }
  fclose(f);
  return rows;
}
