// store/mail_file.cpp -- EMAIL.DAT: header, counter, reading and writing
// the current record, finding items, marking them.
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/mail_io.h"
#include "store/mailbox.h"
#include "store/sigs.h"

Mailbox mailbox;
MailCounts mail_counts;

namespace {

MailHooks hooks;

// Moves a file that is not a mailbox out of the way, so a fresh one can be
// made without losing it.
void set_aside_damaged() {
  char name[20] = "EMAIL.BAD";
  for (int i = 1; dos_exists(name) && i < 100; i++) snprintf(name, sizeof name, "EMAIL.B%02d", i);
  char text[80];
  if (dos_rename(kEmailDat, name) == 0) {
    snprintf(text, sizeof text, "EMAIL.DAT is damaged: kept as %s, new mailbox made", name);
  } else {
    snprintf(text, sizeof text, "EMAIL.DAT is damaged and cannot be set aside");
  }
  notify_beep(2);
  notify_status(text);
  notify_hold();
}

// A torn record at the end of EMAIL.DAT (an append cut off) is cut away;
// left in place it is only overwritten by the next append.
void cut_torn_record() {
  long size = dos_file_size(kEmailDat);
  long whole = size - size % kMailRecordSize;
  if (size <= 0 || whole == size) return;
  if (dos_truncate(kEmailDat, whole) == 0) {
    notify_status("EMAIL.DAT: an incomplete record was removed");
    return;
  }
  notify_beep(2);
  notify_status("EMAIL.DAT: an incomplete record cannot be removed");
  notify_hold();
}

// Brings the header counter of an open EMAIL.DAT up to its highest item
// number (an append cut off before its header update); an empty file gets
// its header.  *last is the counter to go on from.  0 done, 1 no mailbox at
// all, 2 the repair could not be written.
int repair(FILE* f, int16_t* last) {
  mail_record head{};
  *last = 0;
  if (mail_io_size(f) < kMailRecordSize) return mail_io_write(f, 0, head) == 0 ? 0 : 2;
  if (mail_io_read(f, 0, &head) != 0 || head.number != 0) return 1;
  int16_t highest = head.done_number;
  mail_record r;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    if (r.number > highest) highest = r.number;
  }
  *last = highest;
  if (highest == head.done_number) return 0;
  head.done_number = highest;
  return mail_io_write(f, 0, head) == 0 ? 0 : 2;
}

// The buffer and its position belong together: an item is never written
// over the header, nor the header over an item.
bool buffer_fits_position() { return (mailbox.pos == 0) == (mailbox.rec.number == 0); }

void remove_side_file(int n, const char* ext) {
  char name[32];
  mail_side_name(name, sizeof name, n, ext);
  dos_remove(name);
}

}  // namespace

void mail_hooks_install(const MailHooks& h) { hooks = h; }

void mail_hook_row(const mail_record& r) {
  if (hooks.row) hooks.row(r);
}
int mail_hook_key_waiting() { return hooks.key_waiting ? hooks.key_waiting() : 0; }

void mailbox_reset() {
  memset(&mailbox, 0, sizeof mailbox);
  memset(&mail_counts, 0, sizeof mail_counts);
  hooks = MailHooks{};
}

void mail_side_name(char* out, size_t size, int n, const char* ext) {
  snprintf(out, size, "M%d.%s", n, ext);
}

void mailbox_startup() {
  sig_table_startup();
  mailbox_open();
  email_txt_ensure();
  mail_list(kModeCountUnread);
}

int mailbox_open() {
  int exists = dos_exists(kEmailDat);
  if (!exists && dos_exists(kMailPackTmp)) {
    // Left by a pack of an older build, cut off between removing the old
    // index and renaming the new one: the new one is complete, so it takes
    // its place.  (A pack now puts it in place with one rename.)
    if (dos_rename(kMailPackTmp, kEmailDat) == 0) exists = 1;
  } else if (exists && dos_exists(kMailPackTmp)) {
    dos_remove(kMailPackTmp);   // a pack cut off while writing: the old index holds
  }
  if (!exists) {
    mailbox_create();
    return 1;
  }
  cut_torn_record();
  FILE* f = dos_fopen(kEmailDat, "r+b");
  if (!f) {
    // There, but not ours to change: creating it anew would lose it.
    notify_beep(3);
    notify_status("EMAIL.DAT cannot be opened for update");
    notify_hold();
    return 1;
  }
  int16_t last = 0;
  int damaged = repair(f, &last);
  if (fclose(f) != 0 && damaged == 0) damaged = 2;
  if (damaged == 1) {
    set_aside_damaged();
    mailbox_create();
    return 1;
  }
  if (damaged == 2) {
    notify_beep(2);
    notify_status("EMAIL.DAT: the repair of its counter cannot be written");
    notify_hold();
  }
  mail_read_header();
  mailbox.last_number = last;   // right even when the header could not be mended
  return 0;
}

int mailbox_create() {
  mailbox.last_number = 0;
  FILE* f = dos_fopen(kEmailDat, "wb");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  mail_record head{};
  int rc = mail_io_write(f, 0, head);
  if (fclose(f) != 0) rc = 1;
  if (rc) notify_beep(2);
  return rc;
}

int mail_read_header() {
  mailbox.pos = 0;
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) {
    notify_beep(2);
    return 1;
  }
  int rc = mail_io_read(f, 0, &mailbox.rec);
  fclose(f);
  if (rc) notify_beep(2);
  return rc;
}

int mail_reread() {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  int rc = mail_io_read(f, mailbox.pos, &mailbox.rec);
  fclose(f);
  if (rc) notify_beep(1);
  return rc;
}

int mail_rewrite() {
  if (!buffer_fits_position()) {
    notify_beep(1);
    notify_status("Can not position file!");
    return 1;
  }
  if (!dos_exists(kEmailDat) && mailbox_create() != 0) return 1;
  FILE* f = dos_fopen(kEmailDat, "r+b");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  int rc = 0;
  if (fseek(f, mailbox.pos, SEEK_SET) != 0) {
    notify_beep(1);
    notify_status("Can not position file!");
    rc = 1;
  } else if (fwrite(&mailbox.rec, kMailRecordSize, 1, f) != 1) {
    notify_beep(2);
    rc = 1;
  }
  if (fclose(f) != 0 && rc == 0) {
    notify_beep(2);
    rc = 1;
  }
  return rc;
}

int mail_append() {
  if (!dos_exists(kEmailDat) && mailbox_create() != 0) return 1;
  FILE* f = dos_fopen(kEmailDat, "r+b");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  // The record goes first, the counter after it: a kill in between leaves
  // a record whose number mailbox_open puts back into the counter.  A torn
  // record at the end (size not a whole number of records) is overwritten.
  long size = mail_io_size(f);
  long end = size - size % kMailRecordSize;
  if (end < kMailRecordSize) end = kMailRecordSize;
  int rc = mail_io_write(f, end, mailbox.rec);
  if (fclose(f) != 0) rc = 1;
  if (rc) {
    notify_beep(3);
    return 1;
  }
  return mail_update_counter();
}

int mail_update_counter() {
  if (mail_read_header() != 0) return 1;
  mailbox.rec.done_number = mailbox.last_number;
  return mail_rewrite();
}

void mail_clear() { memset(&mailbox.rec, 0, sizeof mailbox.rec); }

int mail_find_number(int n) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  int found = 1;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &mailbox.rec) == 0; pos += kMailRecordSize) {
    mailbox.pos = pos;
    if (n != 0 && mailbox.rec.number == n) {
      found = 0;
      break;
    }
  }
  fclose(f);
  if (found != 0) notify_beep(2);
  return found;
}

static bool pending_matches(const mail_record& r, int kind, int sig) {
  if (r.number == 0 || r.state == kStateDeleted || r.done_number > 0) return false;
  switch (kind) {
    case kKindMail: return r.kind == kKindMail || r.kind == kKindFileMail;
    case kKindReserved:
    case kKindInternet: return r.kind == kind;
    case kKindListUpdate: return r.kind == kind && r.sig_index == 0;
    default: return r.kind == kind && r.sig_index == sig;
  }
}

int mail_find_pending(int kind, int sig) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  int found = 0;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &mailbox.rec) == 0; pos += kMailRecordSize) {
    mailbox.pos = pos;
    if (pending_matches(mailbox.rec, kind, sig)) {
      found = 1;
      break;
    }
  }
  fclose(f);
  return found;
}

int mail_find_list_update(const char* list) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return 0;
  int found = 0;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &mailbox.rec) == 0; pos += kMailRecordSize) {
    mailbox.pos = pos;
    const mail_record& r = mailbox.rec;
    if (r.number != 0 && r.kind == kKindListUpdate && r.state != kStateDeleted &&
        strncmp(r.to_id, list, sizeof r.to_id) == 0) {
      found = 1;
      break;
    }
  }
  fclose(f);
  return found;
}

void mail_count_pending(int stopped) {
  MailCounts& c = mail_counts;
  memset(&c, 0, sizeof c);
  if (stopped) return;
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return;
  mail_record r;
  for (long pos = kMailRecordSize; mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    if (r.number == 0 || r.state != kStatePending || r.done_number != 0) continue;
    int s = r.sig_index;
    bool sig_ok = s >= 0 && s < kMaxSigs;
    uint16_t flags = sig_ok ? cfg->SigFlags[s] : 0;
    switch (r.kind) {
      case kKindFileMail:
      case kKindMail: c.pending_mail++; break;
      case kKindReserved: c.pending_kind1++; break;
      case kKindInternet: c.pending_internet++; break;
      case kKindListUpdate: c.pending_lists++; break;
      case kKindForum:
        if (flags & kSigPost) c.pending_posts++, c.sig_pending_posts[s]++;
        break;
      case kKindDownload:
        if (flags & kSigDownload) c.pending_downloads++, c.sig_pending_downloads[s]++;
        break;
      case kKindUpload:
        if (flags & kSigUpload) c.pending_uploads++, c.sig_pending_uploads[s]++;
        break;
      default: break;
    }
  }
  fclose(f);
}

int mail_mark_sent(int failed) {
  mail_record& r = mailbox.rec;
  if (r.number == 0 || mailbox.pos == 0) {
    notify_beep(5);
    return 1;
  }
  FILE* f = dos_fopen(kEmailDat, "r+b");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  r.done_number = r.number;
  r.state = failed ? kStateFailed : kStateSent;
  field_set(r.status, sizeof r.status, failed ? "FAILED" : "SENT", sizeof r.status);
  int rc = mail_io_write(f, mailbox.pos, r);
  if (fclose(f) != 0) rc = 1;
  if (rc) notify_beep(5);
  return rc;
}

void mail_mark_read() {
  mail_record& r = mailbox.rec;
  if (r.number == 0) return;
  field_set(r.status, sizeof r.status, "READ", sizeof r.status);
  r.state = kStateRead;
  if (mailbox.unread_count > 0) mailbox.unread_count--;
  mail_rewrite();
}

void mail_delete() {
  mail_record& r = mailbox.rec;
  if (r.number == 0 || r.state == kStateDeleted) return;
  if (!field_begins(r.status, "READ") && !field_begins(r.status, "UNREAD")) {
    if (r.attachment == 0) remove_side_file(r.number, "mai");
    if (r.kind == kKindMail || r.kind == kKindFileMail) remove_side_file(r.number, "cc");
    if (r.kind == kKindUpload) remove_side_file(r.number, "key");
  }
  r.state = kStateDeleted;
  mail_rewrite();
}

void mail_requeue(const char* to, const char* subject) {
  mail_record& r = mailbox.rec;
  if (r.number == 0) return;
  if (r.kind < kKindForum || r.kind == kKindInternet) {
    field_set(r.status, sizeof r.status, "PENDING", sizeof r.status);
  }
  r.done_number = 0;
  r.state = kStatePending;
  if (r.kind != kKindListUpdate) {
    field_set(r.to_id, sizeof r.to_id, to, 12);
    field_set(r.subject, sizeof r.subject, subject, 40);
  }
  mail_rewrite();
  if (hooks.close_viewer) hooks.close_viewer();
}

void mail_set_file_name(const char* name) {
  field_set(mailbox.rec.file_name, sizeof mailbox.rec.file_name, name, 127);
  mail_rewrite();
}
