// shell/sig_picker.cpp
#include "shell/sig_picker.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/picklist.h"
#include "kit/window.h"
#include "shell/sig_topics.h"
#include "shell/status.h"
#include "store/sigs.h"

namespace {

constexpr int kPickerStyle = kWinShown;
constexpr char kPicture[] = "xxxxxxxxxxxxxxxxxxxx";   // 20 characters

// Where a picker's window and list go.
struct PickerPlace {
  int top, left, bottom, right, vrows, vcols;
  const char* header;
  int field_row, field_col;
};

constexpr PickerPlace kSigPlace = {5, 5, 22, 75, 22, 78, "5 27 32 1 Please select a SIG", 5, 27};
constexpr PickerPlace kTopicPlace = {5, 5, 20, 75, 25, 80, "5 27 32 1 Please select a Topic", 5, 27};
constexpr PickerPlace kReaderPlace = {0, 0, 23, 79, 25, 80, "11 14 32 1 Please select a Topic", 11, 14};

struct PickerState {
  int sig_list = -1, topic_list = -1;
  PickItem items[kMaxPickItems];
  int index[kMaxPickItems];   // the table position of each item shown
};

PickerState pk;

// Runs the picker window over the items already set in `list`; the
// position chosen in the list, or -1.
int run_picker(const PickerPlace& p, int list) {
  picklist_set_header(list, p.header);
  picklist_set_keys(kKeyUp, kKeyDown);
  int w = win_open(p.top, p.left, p.bottom, p.right, "", kPickerStyle, p.vrows, p.vcols, 1, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  char answer[sizeof kPicture];
  snprintf(answer, sizeof answer, "%*s", int(sizeof kPicture - 1), "");
  int form = form_create(w);
  int f = field_define(form, p.field_row, p.field_col, kPicture, answer, nullptr, "", list);
  field_set_attrs(form, f, 0x07, 0x17);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  return r == 0 ? picklist_last(list) : -1;
}

void answer_first_word(const char* name) {
  char first[20];
  snprintf(first, sizeof first, "%.*s", int(strcspn(name, " ")), name);
  snprintf(words.line, sizeof words.line, "%s", first);
}

void delete_topic(int t) {
  char name[20];
  snprintf(name, sizeof name, "%.19s", sig_table.rec.topic_name[t]);
  if (topic_remove_at(t) != 0) return;
  sig_record_save();
  char text[40];
  snprintf(text, sizeof text, "%s Deleted", name);
  status_show(text);
}

int store_picker(const sig_record&) { return topic_pick(kTopicPlain); }

}  // namespace

void sig_pickers_reset() { pk = PickerState{}; }

void sig_pickers_create() {
  pk.sig_list = picklist_create(kSigPlace.header, nullptr, 0);
  pk.topic_list = picklist_create(kTopicPlace.header, nullptr, 0);
  topic_picker_install(store_picker);
}

int sig_pick(int scheduled_only) {
  int n = 0;
  int count = cfg->SigCount < 0 ? 0 : cfg->SigCount > kMaxSigs ? kMaxSigs : cfg->SigCount;
  for (int i = 0; i < count; i++) {
    if (scheduled_only && !(cfg->SigFlags[i] & kSigScheduled)) continue;
    pk.items[n] = {cfg->SigName[i], cfg->SigName[i]};
    pk.index[n++] = i;
  }
  if (n == 0) {
    kit_beep();
    status_show("No SIG Sessions scheduled.");
    return 1;
  }
  picklist_set_items(pk.sig_list, pk.items, n);
  int chosen = run_picker(kSigPlace, pk.sig_list);
  if (chosen < 0) return 1;
  current_sig = pk.index[chosen];
  sig_record_load();
  return 0;
}

int topic_pick(TopicMode mode) {
  const sig_record& r = sig_table.rec;
  if (mode == kTopicCatalog) {
    if (sig_has_no_topics()) {
      kit_beep();
    } else {
      update_topics_dialog();
    }
    return -1;
  }
  int n = 0;
  for (int i = 0; i < topics_in_use(); i++) {
    if (strlen(r.topic_name[i]) <= 2) continue;
    pk.items[n] = {r.topic_name[i], r.topic_name[i]};
    pk.index[n++] = i;
  }
  int chosen = -1;
  if (n > 0) {
    picklist_set_items(pk.topic_list, pk.items, n);
    chosen = run_picker(mode == kTopicReader ? kReaderPlace : kTopicPlace, pk.topic_list);
  }
  if (chosen < 0) {
    bool answers_first = mode != kTopicEdit && mode != kTopicReader;
    answer_first_word(answers_first ? r.topic_name[0] : "");
    return -1;
  }
  int t = pk.index[chosen];
  answer_first_word(r.topic_name[t]);
  if (mode == kTopicDelete) delete_topic(t);
  return t;
}
