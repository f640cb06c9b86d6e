// shell/menu_actions.cpp
#include "shell/menu_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/status.h"
#include "shell/toggles.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

const char* sig_name() { return current_sig >= 0 && current_sig < kMaxSigs ? cfg->SigName[current_sig] : ""; }

// The SIG's forum or catalog file: the first word of its name and the extension.
void sig_file_name(const char* ext, char* out, size_t size) {
  const char* name = sig_name();
  size_t n = strcspn(name, " ");
  snprintf(out, size, "%.*s%s", int(n), name, ext);
}

int reader_check(const char* ext, const char* before, const char* after) {
  char file[40];
  sig_file_name(ext, file, sizeof file);
  if (dos_exists(file)) return item_not_available(0);
  kit_beep();
  char text[96];
  snprintf(text, sizeof text, "%s%s%s", before, sig_name(), after);
  status_show(text);
  status_hold();
  return 0;
}

void push_keys(int first, int second) {
  kit_push_key(first);
  kit_push_key(second);
}

}  // namespace

int item_not_available(int) {
  status_show(" This function is not available yet.");
  return 0;
}

int settings_action(int) {
  settings_dialog(0);
  return 0;
}

int quit_action(int) { shell_quit(); }

int autologin_action(int) {
  push_keys(kKeyEsc, kKeyF1);
  return 0;
}

int realtime_action(int) {
  push_keys(kKeyEsc, kKeyF2);
  return 0;
}

int conference_main_area(int) {
  conference_area = 0;
  status_show("");
  kit_push_key(kKeyEsc);
  return 0;
}

int conference_action(int) {
  conference_area = -1;
  menu_run(shell_menus.conference);
  if (conference_area < 0) return 0;
  push_keys(kKeyEsc, kKeyF4);
  return 0;
}

namespace {

int pack_after_question(const char* question, int mode) {
  if (ask_yes_no(question)) mail_pack(mode);
  return 0;
}

}  // namespace

int purge_all_action(int) { return pack_after_question("PURGE ALL MESSAGES?", 0); }
int zap_sent_action(int) { return pack_after_question("DELETE ALL SENT MESSAGES?", 1); }
int delete_received_action(int) { return pack_after_question("DELETE ALL RECEIVED MESSAGES?", 2); }

int sig_item_action(int item) {
  current_sig = item;
  sig_options_load(item);
  char text[32];
  snprintf(text, sizeof text, " %s", sig_name());
  status_show(text);
  menu_set_title(shell_menus.sig_menu, sig_name());
  sig_record_load();
  menu_run(shell_menus.sig_menu);
  if (settings_dirty) sig_record_save();
  return 0;
}

int forum_reader_action(int) { return reader_check(".FRM", " No messages on file from ", " Forum!"); }

int database_reader_action(int) {
  return reader_check(".DBS", " No files are cataloged in ", " Database!");
}

// Asks for a message number; a new one becomes the SIG's reader marker.
int jump_action(int item) {
  char file[40];
  sig_file_name(".FRM", file, sizeof file);
  if (!dos_exists(file)) return forum_reader_action(item);
  int w = win_open(7, 10, 11, 70, "", kWinFrame | kWinShown | kWinCursor, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  win_print_at(w, 1, 12, "Message Number:", -1);
  char number[8];
  snprintf(number, sizeof number, "%6lu", (unsigned long)uint32_t(cfg->SigDiskPtr[current_sig]) % 1000000);
  int form = form_create(w);
  field_define(form, 1, 28, "xxxxxx", number, nullptr, "", -1);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  if (r != 0) return 0;
  long n = strtol(number, nullptr, 10);
  if (n <= 0) {
    kit_beep();
    return 0;
  }
  cfg->SigDiskPtr[current_sig] = int32_t(n);
  settings_dirty = 1;
  return item_not_available(item);   // the reader opens here once it is built
}

int topic_checked_action(int item) {
  if (cfg->SigFlags[current_sig] & kSigTopicList) {
    kit_beep();
    status_show("You must login first to initialize the SIG topics.");
    status_hold();
    return 0;
  }
  return item_not_available(item);
}
