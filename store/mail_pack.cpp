// store/mail_pack.cpp -- rewriting EMAIL.DAT without the items a pack drops.
//
// The new index is written to MAILPACK.TMP; only when it is complete does
// it take the place of EMAIL.DAT (in one rename), and only then are the
// side files of dropped items removed.  A failure on the way leaves the
// mailbox as it was.
#include <cstdio>
#include <vector>

#include "core/notify.h"
#include "platform/dos.h"
#include "store/mail_io.h"
#include "store/mailbox.h"

namespace {

bool keeps(int mode, const mail_record& r, long pos) {
  if (pos == 0) return true;   // the header
  switch (r.state) {
    case kStateDeleted: return false;
    case kStatePending:
    case kStateUnread: return true;
    default: break;
  }
  if (mode == 1) return r.state != kStateSent && r.state != kStateFailed;
  if (mode == 2) return r.state != kStateRead;
  return false;
}

struct Dropped {
  int16_t number, kind;
};

void remove_side_files(const Dropped& d) {
  char name[32];
  snprintf(name, sizeof name, "%s%d.%s", "M", d.number, "MAI");
  dos_remove(name);
  if (d.kind <= 1) {
    snprintf(name, sizeof name, "%s%d.%s", "M", d.number, "CC");
    dos_remove(name);
  } else if (d.kind == kKindUpload) {
    snprintf(name, sizeof name, "%s%d.%s", "M", d.number, "KEY");
    dos_remove(name);
  }
}

}  // namespace

int mail_pack(int mode) {
  FILE* out = dos_fopen(kMailPackTmp, "wb");
  if (!out) {
    notify_beep(2);
    return 1;
  }
  FILE* in = dos_fopen(kEmailDat, "rb");
  if (!in) {
    fclose(out);
    dos_remove(kMailPackTmp);
    notify_beep(2);
    return 1;
  }
  std::vector<Dropped> dropped;
  int unread_kept = 0;
  int last_kept = 0;
  int rc = 0;
  long at = 0;
  mail_record r;
  for (long pos = 0; mail_io_read(in, pos, &r) == 0; pos += kMailRecordSize) {
    if (!keeps(mode, r, pos)) {
      bool finished = r.state == kStateSent || r.state == kStateFailed;
      if (finished || r.kind == kKindDownload || r.kind == kKindUpload) {
        dropped.push_back({r.number, r.kind});
      }
      continue;
    }
    if (mail_io_write(out, at, r) != 0) {
      rc = 1;
      break;
    }
    at += kMailRecordSize;
    if (r.state == kStateUnread && pos != 0) unread_kept++;
    if (r.number > last_kept) last_kept = r.number;
  }
  fclose(in);
  if (fclose(out) != 0) rc = 1;
  // The new index takes the old one's place in one step.
  if (rc != 0 || dos_replace(kMailPackTmp, kEmailDat) != 0) {
    dos_remove(kMailPackTmp);
    notify_beep(2);
    return 1;
  }
  for (const Dropped& d : dropped) remove_side_files(d);
  // No kept record points into EMAIL.TXT: it starts again empty (a failure
  // leaves the old texts, which nothing reads).
  if (mode != 1 && unread_kept == 0 && dos_save_whole(kEmailTxt, "\r\n", 2, false) != 0) notify_beep(2);
  mailbox.last_number = int16_t(last_kept);
  int counter = mail_update_counter();
  mailbox.pos = 0;
  return counter;
}
