// shell/mail_read.cpp -- reading mail one by one, and the composer's
// menu entries.
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "shell/compose.h"
#include "shell/dialogs.h"
#include "shell/mail_desk.h"
#include "shell/mail_view.h"
#include "shell/mainwin.h"
#include "shell/sig_menu.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

void close_viewer() { kit_push_key(kKeyEsc); }

// "No Unread Mail" and the like in the scan window until a key.
void nothing_to_read(const char* text) {
  int w = win_open(0, 0, 23, 79, "", kWinFrame | kWinShown, 22, 78, 0, ' ');
  if (w < 0) kit_fatal("Unable to open scan_win.  Aborting");
  print_centred(w, 10, 74, text, kit_colours.white + kit_colours.bright + kit_colours.blink);
  kit_get_key();
  win_close(w);
}

// The reply asked for in a viewer, then the answered item current again.
void reply_to_current() {
  long pos = mailbox.pos;
  compose_reply();
  mailbox.pos = pos;
  mail_reread();
}

void delete_current() {
  char text[40];
  snprintf(text, sizeof text, "Deleting Msg #%d", mailbox.rec.number);
  status_show(text);
  mail_delete();
  status_show("");
}

}  // namespace

void mail_desk_hooks(void (*row)(const mail_record& rec)) {
  mail_hooks_install(MailHooks{row, nullptr, close_viewer});
}

void show_items() {
  mail_desk_hooks(nullptr);
  do {
    viewer.reply_requested = 0;
    view_current();
    if (viewer.reply_requested) {
      reply_to_current();
      if (mailbox.rec.kind >= 0) mail_text_load();
      viewer.continue_flag = 1;   // the item once more
    }
  } while (viewer.continue_flag && !viewer.delete_requested);
}

void read_one_by_one(int mode) {
  compose_reset();
  viewer_reset();
  viewer.mode = int16_t(mode);
  mail_desk_hooks(nullptr);
  if (!mail_first(mode)) {
    nothing_to_read(mode == kModeNew ? "No Unread Mail" : "No Mail on File");
    return;
  }
  int msg = message_window_open();
  if (msg < 0) return;
  main_window_hide();
  for (;;) {
    viewer.delete_requested = 0;
    viewer.reply_requested = 0;
    view_current();
    if (viewer.reply_requested) {
      reply_to_current();
      break;
    }
    if (viewer.delete_requested) {
      delete_current();
      if (!mail_first(mode)) break;
      // In the read mail the steps taken lead to the item after the deleted
      // one; when it was the last, the reading ends.
      bool found = true;
      for (int i = 0; mode == kModeRead && found && i < viewer.steps; i++) found = mail_next(mode) != 0;
      if (!found) break;
      continue;
    }
    if (!viewer.continue_flag) break;
  }
  win_close(msg);
  main_window_show();
  main_window_redraw();
}

int read_new_action(int) {
  read_one_by_one(kModeNew);
  return 0;
}

int browse_action(int) {
  read_one_by_one(kModeRead);
  return 0;
}

int create_mail_action(int) {
  compose_new(kComposeMail);
  return 0;
}

int internet_mail_action(int) {
  compose_new(kComposeInternet);
  return 0;
}

int forum_message_action(int) {
  if (sig_topic_check() != 0) return 0;
  compose_new(kComposeForum);
  return 0;
}

int file_upload_action(int) {
  if (sig_topic_check() != 0) return 0;
  compose_new(kComposeUpload);
  return 0;
}
