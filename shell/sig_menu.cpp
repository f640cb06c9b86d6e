// shell/sig_menu.cpp
#include "shell/sig_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/colours.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/menu_actions.h"
#include "shell/menus.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "shell/toggles.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

// The first word of the shared line buffer, at most max characters.
void first_word(char* out, size_t size, size_t max) {
  char copy[kLineBufferSize];
  snprintf(copy, sizeof copy, "%s", words.line);
  words_split(copy);
  field_set(out, size, word(0), max);
}

}  // namespace

// The prompts' box asking for a message number, the label at label_col of
// its middle line and the field at column 28.
// 1 for Esc; otherwise 0 with the number typed (0 for none).
int ask_message_number(const char* label, int label_col, int32_t preset, long* number) {
  int w = prompt_box_open();
  win_print_at(w, 1, label_col, label, -1);
  char text[8];
  snprintf(text, sizeof text, "%6lu", (unsigned long)uint32_t(preset) % 1000000);
  int form = form_create(w);
  field_define(form, 1, 28, "xxxxxx", text, nullptr, "", -1);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  if (r != 0) return 1;
  *number = strtol(text, nullptr, 10);
  return 0;
}

int download_path(const char* name, char* out, size_t size) {
  int n = strpbrk(name, "/\\:") || strlen(cfg->FilePath) < 2 ? snprintf(out, size, "%s", name)
                                                             : snprintf(out, size, "%s/%s", cfg->FilePath, name);
  return n < 0 || size_t(n) >= size ? 1 : 0;
}

bool download_path_writable(const char* path) {
  if (dos_exists(path)) {
    if (dos_is_directory(path)) return false;
    FILE* f = dos_fopen(path, "r+b");
    if (f) fclose(f);
    return f != nullptr;
  }
  FILE* f = dos_fopen(path, "wb");
  if (!f) return false;
  fclose(f);
  dos_remove(path);
  return true;
}

const char* current_sig_name() {
  return current_sig >= 0 && current_sig < kMaxSigs ? cfg->SigName[current_sig] : "";
}

int sig_topic_check() {
  if (!(cfg->SigFlags[current_sig] & kSigTopicList)) return 0;
  kit_beep();
  status_show("You must login first to initialize the SIG topics.");
  status_hold();
  return 1;
}

int sig_item_action(int item) {
  current_sig = item;
  sig_options_load(item);
  char text[32];
  snprintf(text, sizeof text, " %s", current_sig_name());
  status_show(text);
  menu_set_title(shell_menus.sig_menu, current_sig_name());
  sig_record_load();
  mailbox.sig_menu_open = 1;
  menu_run(shell_menus.sig_menu);
  mailbox.sig_menu_open = 0;
  if (settings_dirty) sig_record_save();
  return 0;
}

// The host's high message number; the disk pointer says whether the forum
// file is to be read again from an earlier message (0) or goes on (1).
int high_marker_action(int) {
  int32_t old = cfg->SigHighMsg[current_sig];
  long n;
  if (ask_message_number("High Message Number:", 7, old, &n) != 0) return 0;
  if (n <= 0) {
    kit_beep();
    return 0;
  }
  if (n < old || (n == 1 && old == 0)) {
    cfg->SigDiskPtr[current_sig] = 0;
  } else if (n > old) {
    cfg->SigDiskPtr[current_sig] = 1;
  }
  cfg->SigHighMsg[current_sig] = int32_t(n);
  settings_dirty = 1;
  return 0;
}

// Queues the download of a file known by its name on the service.
int explicit_download_action(int) {
  if (sig_topic_check() != 0) return 0;
  if (!(cfg->SigFlags[current_sig] & kSigOn)) {
    beep_times(2);
    return 0;
  }
  if (sig_has_no_topics()) {
    kit_beep();
    status_show("No topics to choose from!");
    return 0;
  }
  mail_clear();   // the record and the download selection
  mail_record& r = mailbox.rec;
  topic_pick(kTopicPlain);
  field_set(r.status, sizeof r.status, words.line, 19);
  if (prompt_line("Filename as listed online:") != 0) return 0;
  first_word(r.subject, sizeof r.subject, 40);
  if (prompt_line("Download as what filename:") != 0) return 0;
  char name[sizeof r.file_name], path[sizeof r.file_name];
  first_word(name, sizeof name, sizeof name - 1);
  if (download_path(name, path, sizeof path) != 0 || !download_path_writable(path)) {
    kit_beep();
    uint8_t attr = uint8_t(kit_colours.white + kit_colours.bright + kit_colours.blink);
    win_print_at(win_current(), 3, 0, "Invalid path or filename!", attr);
    status_hold();
    return kResultRedraw;
  }
  field_set(r.file_name, sizeof r.file_name, path, sizeof r.file_name - 1);
  mail_new_download_request(true);
  return 0;
}
