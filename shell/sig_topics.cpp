// shell/sig_topics.cpp
#include "shell/sig_topics.h"

#include <cctype>
#include <cstdio>

#include "core/settings.h"
#include "core/words.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "shell/dialogs.h"
#include "shell/sig_menu.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "shell/toggles.h"
#include "store/sigs.h"

namespace {

constexpr int kLastDatedSig = 27;   // SIGs further down the table get no date

void catalog_off() {
  kit_beep();
  sig_options[kOptionCatalog] = 0;
  sig_options_commit();
}

// Asks from which date topic t is updated.  A topic without a date may
// fetch its whole directory instead.
void ask_topic_date(int box, int t) {
  const char* stored = sig_table.rec.topic_date[t];
  if (isdigit((unsigned char)stored[0])) {
    topic_date_to_typed(stored, words.line);
  } else {
    if (current_sig > kLastDatedSig) return;
    int whole = ask_in_box(box, 38, "Update ENTIRE Directory??");
    if (whole < 0) kit_beep();
    if (whole != 0) return;
    snprintf(words.line, sizeof words.line, "00/00/00");
  }
  if (prompt_date("Update since what DATE:", 1) != 0) return;
  char date[20];
  if (topic_date_from_typed(words.line, date) == 0) topic_set_date(t, date);
}

void set_update(int t, int16_t on, bool* changed) {
  if (sig_table.rec.topic_update[t] == on) return;
  sig_table.rec.topic_update[t] = on;
  *changed = true;
}

}  // namespace

void update_topics_dialog() {
  sig_record& r = sig_table.rec;
  bool changed = false;
  int box = question_box_open(6, 20, 13, 58);
  int all = ask_in_box(box, 38, "Update ALL Topics?");
  if (all < 0) catalog_off();
  for (int t = 0; all >= 0 && t < topics_in_use(); t++) {
    if (all == 1) {
      set_update(t, 1, &changed);
      continue;
    }
    char question[40];
    snprintf(question, sizeof question, "Update %.19s?", r.topic_name[t]);
    int one = ask_in_box(box, 38, question);
    if (one < 0) {
      catalog_off();
      break;
    }
    set_update(t, int16_t(one), &changed);
    if (one == 1) ask_topic_date(box, t);
  }
  win_close(box);
  if (changed) sig_record_save();
  sig_options_commit();
}

int update_catalog_action(int) {
  if (sig_topic_check() != 0) return 0;
  sig_options_load(current_sig);
  sig_options[kOptionCatalog] = 1;
  settings_dirty = 1;
  sig_options_commit();
  topic_pick(kTopicCatalog);
  return 0;
}

int topic_defaults_action(int) {
  if (sig_topic_check() != 0) return kResultRedraw;
  if (sig_has_no_topics()) {   // nothing to switch
    kit_beep();
    return kResultRedraw;
  }
  sig_record& r = sig_table.rec;
  bool changed = false;
  int box = question_box_open(6, 10, 13, 68);
  int all = ask_in_box(box, 58, "Turn on ALL Topic Defaults?");
  if (all < 0) {
    kit_beep();
    sig_options[kOptionTopicDefaults] = 0;
  } else if (all == 1) {
    status_show(" Please wait ... updating...");
    for (int t = 0; t < topics_in_use(); t++) r.topic_read[t] = 1;
    sig_options[kOptionTopicDefaults] = 1;
    changed = true;
  }
  for (int t = 0; all == 0 && t < topics_in_use(); t++) {
    bool on = r.topic_read[t] == 1;
    char question[64];
    snprintf(question, sizeof question, on ? "\"%.19s\" is now ON. Turn it OFF?" : "\"%.19s\" is now OFF. Turn it ON?",
             r.topic_name[t]);
    if (!on) kit_beep();
    int flip = ask_in_box(box, 58, question);
    if (flip < 0) {
      kit_beep();
      sig_options[kOptionTopicDefaults] = 0;
      break;
    }
    if (flip == 1) {
      r.topic_read[t] = on ? 0 : 1;
      sig_options[kOptionTopicDefaults] = 1;
      changed = true;
    }
  }
  win_close(box);
  // The switches go to SIGS.DAT now, whichever menu this was reached from.
  if (changed) {
    settings_dirty = 1;
    sig_record_save();
  }
  sig_options_commit();
  kit_push_key(kKeyEsc);
  return kResultRedraw;
}
