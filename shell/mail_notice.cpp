// shell/mail_notice.cpp
#include "shell/mail_notice.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "platform/dos.h"
#include "shell/compose.h"
#include "shell/dialogs.h"
#include "shell/fax.h"
#include "shell/mail_view.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

int notice_open() {
  int w = win_open(5, 0, 23, 79, "", kWinFrame | kWinShown, 18, 78, 1, ' ');
  if (w < 0) kit_fatal("Unable to open msg_win.  Aborting");
  return w;
}

int bright() { return kit_colours.white + kit_colours.bright; }

bool sent_or_failed() {
  return strcmp(mailbox.rec.status, "SENT") == 0 || strcmp(mailbox.rec.status, "FAILED") == 0;
}

// A name for a file in the download directory: no directory part, no
// control characters, not "." or "..".
bool plain_name(const char* name) {
  if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; p++) {
    if (*p == '/' || *p == '\\' || *p == ':' || (unsigned char)*p < ' ' || *p == 127) return false;
  }
  return true;
}

bool ask_delete(int w) {
  if (last_row_ask(w, "Delete this message? ")) return true;
  last_row_show(w, "");
  return false;
}

}  // namespace

void database_notice() {
  int w = notice_open();
  print_centred(w, 6, 78, mailbox.rec.done_number <= 0 ? "Download Pending" : "Done",
                bright() + kit_colours.blink);
  kit_get_key();
  win_close(w);
}

int file_notice() {
  bool fax = mailbox.rec.attachment >= 2;
  int w = notice_open();
  if (fax) {
    print_centred(w, 8, 78, "  This message is a FAX.  To view, press RETURN.  ", bright());
    print_centred(w, 9, 78, " Use cursor keys to scan the FAX, and ESC to end. ", bright());
  } else {
    print_centred(w, 8, 78, "  ** Binary File **", bright());
  }
  int step = 0;
  for (bool done = false; !done;) {
    int key = kit_get_key();
    switch (key) {
      case kKeyEsc: done = true; break;
      case kKeyEnter:
        if (fax) fax_pages(kFaxView);
        break;
      case kKeyF5:
      case kKeyF6:
        if (fax) fax_pages(key == kKeyF5 ? kFaxDotMatrix : kFaxLaser);
        else kit_beep();
        break;
      case kKeyF1:
      case kKeyF2:
        step = key == kKeyF1 ? 1 : -1;
        done = true;
        break;
      case kKeyF3:
        if (!fax && strcmp(mailbox.rec.status, "READ") == 0) {
          viewer.reply_requested = 1;
          done = true;
        } else {
          kit_beep();
        }
        break;
      case kKeyF4:
        if (ask_delete(w)) {
          viewer.delete_requested = 1;
          done = true;
        }
        break;
      case kKeyF8:
        if (sent_or_failed() && mailbox.rec.kind != kKindInternet) {
          resend_header_edit();   // a requeue queues the Esc that leaves
        } else {
          kit_beep();
        }
        break;
      case kKeyF9:
        if (fax) kit_beep();
        else rename_received_file();
        break;
      default: kit_beep(); break;
    }
  }
  win_close(w);
  return step;
}

int rename_received_file() {
  char name[kDosPath];
  if (!prompt_first_word("Save to what Filename:", name, sizeof name)) return 1;
  for (char* p = name; *p; p++) *p = char(toupper((unsigned char)*p));
  if (!plain_name(name)) {
    viewer_say(1, "Give a file name alone, without a directory.");
    return 1;
  }
  const char* old = mailbox.rec.file_name;
  const char* slash = strrchr(old, '/');
  char target[kDosPath + 130];
  snprintf(target, sizeof target, "%.*s%s", slash ? int(slash - old + 1) : 0, old, name);
  if (strlen(target) >= sizeof mailbox.rec.file_name) {
    viewer_say(1, "That name is too long.");
    return 1;
  }
  if (dos_exists(target)) {
    viewer_say(1, "A file of that name is already there.");
    return 1;
  }
  if (dos_rename(old, target) != 0) {
    viewer_say(1, "The file could not be renamed.");
    return 1;
  }
  mail_set_file_name(target);
  char shown[40];
  snprintf(shown, sizeof shown, "%-29.29s", target);
  win_print_at(header_window(), 0, 49, shown, -1);
  return 0;
}
