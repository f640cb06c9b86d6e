// shell/sig_utilities.cpp
#include "shell/sig_utilities.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/keys.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/sigs.h"

namespace {

constexpr int kNameMax = 19;
constexpr int kDuplicateLength = 3;   // names alike in this many characters are one SIG
constexpr uint16_t kNewSigOptions =
    kSigOn | kSigScheduled | kSigRetrieve | kSigPost | kSigDownload | kSigUpload | kSigTopicList;

void join_words(const char* typed, char out[20]) {
  char copy[kLineBufferSize];
  snprintf(copy, sizeof copy, "%s", typed);
  words_split(copy);
  char joined[kLineBufferSize] = "";
  size_t n = 0;
  for (int i = 0; i < words.count && n < kNameMax; i++) {
    n += size_t(snprintf(joined + n, sizeof joined - n, "%s%s", i ? " " : "", word(i)));
  }
  snprintf(out, 20, "%.19s", joined);
  n = strlen(out);
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Asks for a name at the prompt; 0 with a good name, 1 cancelled or refused
// (a bad name beeps).
int ask_name(const char* prompt, int (*take)(const char*, char*), char out[20]) {
  if (prompt_line(prompt) != 0) return 1;
  if (take(words.line, out) == 0) return 0;
  kit_beep();
  return 1;
}

// Every utility ends on the first SIG of the table.
int utility_done() {
  current_sig = 0;
  if (cfg->SigCount > 0) sig_record_load();
  return 0;
}

// The table changed: its pull-down, the counts in the main window.
void table_changed() {
  settings_dirty = 1;
  sigs_menu_rebuild();
  main_window_redraw();
  kit_push_key(kKeyEsc);
}

void clear_entry(int i) {
  memset(cfg->SigName[i], 0, sizeof cfg->SigName[i]);
  memset(cfg->SigCode[i], 0, sizeof cfg->SigCode[i]);
  cfg->SigHighMsg[i] = cfg->SigDiskPtr[i] = 0;
  cfg->SigFlags[i] = 0;
  cfg->SigNewCount[i] = 0;
}

}  // namespace

int sig_name_take(const char* typed, char out[20]) {
  join_words(typed, out);
  size_t n = strlen(out);
  if (n == 0 || out[0] == '0' || sig_name_refused(out, 20)) return 1;
  if (n == 1 && (out[0] < '1' || out[0] > '9')) return 1;
  return 0;
}

int topic_name_take(const char* typed, char out[20]) {
  join_words(typed, out);
  return strlen(out) < 2 || out[0] == '0' ? 1 : 0;
}

int add_sig_action(int) {
  int i = cfg->SigCount;
  if (i < 0 || i >= kMaxSigs) {
    kit_beep();
    status_show(" No room for another SIG: 32 are installed.");
    return 0;
  }
  char name[20];
  if (ask_name("New SIG Name", sig_name_take, name) != 0) return 0;
  for (int j = 0; j < i; j++) {
    if (strncasecmp(name, cfg->SigName[j], kDuplicateLength) == 0) {
      kit_beep();
      status_show("That SIG is already on disk.");
      return 0;
    }
  }
  clear_entry(i);
  memcpy(cfg->SigName[i], name, strlen(name));
  current_sig = i;
  if (sig_install() != 0) {
    clear_entry(i);   // SIGS.DAT has no record for it: the table stays as it was
    return utility_done();
  }
  cfg->SigFlags[i] = kNewSigOptions;
  cfg->SigCount++;
  menu_location_dialog();
  table_changed();
  return utility_done();
}

int edit_sig_name_action(int) {
  if (sig_pick(0) != 0) return 0;
  char name[20];
  if (ask_name("New SIG Name", sig_name_take, name) == 0) {
    memset(cfg->SigName[current_sig], 0, sizeof cfg->SigName[current_sig]);
    memcpy(cfg->SigName[current_sig], name, strlen(name));
    sig_rename();
    table_changed();
  }
  return utility_done();
}

int edit_sig_topic_action(int) {
  if (sig_pick(0) != 0) return 0;
  status_show(" Please select a topic to edit");
  int t = topic_pick(kTopicEdit);
  if (t < 0 || t >= kMaxTopics) {
    kit_beep();
    return utility_done();
  }
  char name[20];
  if (ask_name("New Topic Name", topic_name_take, name) == 0) {
    field_set(sig_table.rec.topic_name[t], sizeof sig_table.rec.topic_name[t], name, kNameMax);
    sig_record_save();
    kit_push_key(kKeyEsc);
  }
  return utility_done();
}

int delete_sig_topic_action(int) {
  if (sig_pick(0) != 0) return 0;
  status_show(" Please select a topic to delete");
  topic_pick(kTopicDelete);
  kit_push_key(kKeyEsc);
  return utility_done();
}

int delete_sig_action(int) {
  if (sig_pick(0) != 0) return 0;
  sig_remove();
  table_changed();
  return utility_done();
}

int zero_counter_action(int) {
  if (sig_pick(0) != 0) return 0;
  cfg->SigNewCount[current_sig] = 0;
  settings_dirty = 1;
  kit_push_key(kKeyEsc);
  main_window_redraw();
  return utility_done();
}
