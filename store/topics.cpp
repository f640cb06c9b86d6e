// store/topics.cpp -- the topic table of the current SIG record.
#include <strings.h>

#include <cctype>
#include <cstring>

#include "core/settings.h"
#include "core/notify.h"
#include "core/words.h"
#include "store/fields.h"
#include "store/sigs.h"

namespace {

TopicPicker picker;

// The tokenizer's line buffer holds the chosen topic name for the caller.
void line_buffer_set(const char* text) {
  words_split(text);
  words_rejoin();
}

void clear_topic(sig_record& r, int i) {
  memset(r.topic_name[i], 0, sizeof r.topic_name[i]);
  memset(r.topic_date[i], 0, sizeof r.topic_date[i]);
  r.topic_read[i] = 0;
  r.topic_update[i] = 0;
}

int used_topics(const sig_record& r) {
  int n = r.topic_count;
  return n < 0 ? 0 : (n > kMaxTopics ? kMaxTopics : n);
}

}  // namespace

void topic_picker_install(TopicPicker p) { picker = p; }

int topic_lookup(const char* abbreviation) {
  const sig_record& r = sig_table.rec;
  size_t n = strlen(abbreviation);
  for (int i = 0; i < used_topics(r); i++) {
    if (strncasecmp(r.topic_name[i], abbreviation, n) == 0) return i;
  }
  return -1;
}

void topic_set_date(int index, const char* text) {
  if (index < 0 || index >= kMaxTopics) return;
  char* date = sig_table.rec.topic_date[index];
  field_set(date, sizeof sig_table.rec.topic_date[index], text, 19);
  sig_record_save();
}

int topic_add(const char* line) {
  sig_record& r = sig_table.rec;
  int i = used_topics(r);
  if (i >= kMaxTopics) return -1;
  clear_topic(r, i);
  field_set(r.topic_name[i], sizeof r.topic_name[i], line, 19);
  r.topic_read[i] = 1;
  r.topic_update[i] = 1;
  r.topic_count = int16_t(i + 1);
  return i;
}

void topic_clear_all() {
  for (int i = 0; i < kTopicSlots; i++) clear_topic(sig_table.rec, i);
  sig_table.rec.topic_count = 0;
}

int topic_remove(const char* name) {
  const sig_record& r = sig_table.rec;
  int count = used_topics(r);
  size_t n = strlen(name);
  int at = 0;
  while (at < count && strncmp(r.topic_name[at], name, n) != 0) at++;
  return topic_remove_at(at);
}

int topic_remove_at(int at) {
  sig_record& r = sig_table.rec;
  int count = used_topics(r);
  if (at < 0 || at >= count) return 1;
  for (int i = at; i + 1 < count; i++) {
    memcpy(r.topic_name[i], r.topic_name[i + 1], sizeof r.topic_name[i]);
    memcpy(r.topic_date[i], r.topic_date[i + 1], sizeof r.topic_date[i]);
    r.topic_read[i] = r.topic_read[i + 1];
    r.topic_update[i] = r.topic_update[i + 1];
  }
  clear_topic(r, count - 1);
  r.topic_count = int16_t(count - 1);
  settings_dirty = 1;
  return 0;
}

int topic_select(int n) {
  const sig_record& r = sig_table.rec;
  line_buffer_set("General");
  int count = used_topics(r);
  if (count == 0) {
    notify_beep(1);
    return 0;
  }
  if (n >= 1 && n <= kTopicSlots) {
    int i = n - 1;
    if (i >= count) return 0;
    if (r.topic_update[i] == 0) return 100;
    int result = n;
    if (isdigit((unsigned char)r.topic_date[i][0])) {
      field_set(sig_table.reference_date, sizeof sig_table.reference_date, r.topic_date[i], 19);
    } else {
      result = 99;
    }
    char name[20];
    field_set(name, sizeof name, r.topic_name[i], 19);
    line_buffer_set(name);
    return result;
  }
  if (n == 300) return count;
  // The pick list lists topics with names longer than 2 characters; Esc,
  // or no pick list installed yet, leaves the first topic's name.
  int chosen = picker ? picker(r) : -1;
  if (chosen < 0 || chosen >= count) chosen = 0;
  char name[20];
  field_set(name, sizeof name, r.topic_name[chosen], 19);
  line_buffer_set(name);
  return n;
}

bool sig_has_no_topics() { return sig_table.rec.topic_count == 0; }

int topics_in_use() { return used_topics(sig_table.rec); }
