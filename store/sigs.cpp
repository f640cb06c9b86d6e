// store/sigs.cpp -- SIGS.DAT: the current SIG's record, installing,
// renaming and removing SIGs.
#include "store/sigs.h"

#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/fields.h"

int current_sig;
SigTable sig_table;

namespace {

long offset_of(int index) { return long(index) * kSigRecordSize; }

int write_record_at(FILE* f, long pos, const sig_record& r) {
  if (fseek(f, pos, SEEK_SET) != 0) return 1;
  return fwrite(&r, kSigRecordSize, 1, f) == 1 ? 0 : 2;
}

int read_record_at(FILE* f, long pos, sig_record* r) {
  if (fseek(f, pos, SEEK_SET) != 0) return 1;
  return fread(r, kSigRecordSize, 1, f) == 1 ? 0 : 2;
}

// A fresh SIGS.DAT of one empty record for SIG `index`, in place of any
// old one at once: a failure leaves the old file as it was.
int create_table(int index) {
  sig_record empty{};
  empty.sig_number = int16_t(index);
  if (dos_save_whole(kSigsDat, &empty, kSigRecordSize, false) == 0) return 0;
  notify_beep(3);
  return 1;
}

// Copies every record but `removed` into SIGS.$$$, renumbered, then puts
// the copy in place of SIGS.DAT.  Any error leaves SIGS.DAT as it was.
int copy_without(int removed, int count) {
  FILE* in = dos_fopen(kSigsDat, "rb");
  FILE* out = dos_fopen(kSigsTmp, "wb");
  int rc = in && out ? 0 : 1;
  sig_record r;
  for (int i = 0, to = 0; rc == 0 && i < count; i++) {
    if (read_record_at(in, offset_of(i), &r) != 0) {
      rc = 1;
      break;
    }
    if (i == removed) continue;
    r.sig_number = int16_t(to);
    if (write_record_at(out, offset_of(to), r) != 0) rc = 1;
    to++;
  }
  if (in) fclose(in);
  if (out && fclose(out) != 0) rc = 1;
  if (rc == 0 && dos_replace(kSigsTmp, kSigsDat) == 0) return 0;
  dos_remove(kSigsTmp);
  notify_beep(2);
  return 1;
}

// Moves every per-SIG setting after `removed` down one place.
void settings_close_gap(int removed) {
  Settings& s = *cfg;
  for (int i = removed; i + 1 < kMaxSigs; i++) {
    memcpy(s.SigName[i], s.SigName[i + 1], sizeof s.SigName[i]);
    memcpy(s.SigCode[i], s.SigCode[i + 1], sizeof s.SigCode[i]);
    s.SigHighMsg[i] = s.SigHighMsg[i + 1];
    s.SigDiskPtr[i] = s.SigDiskPtr[i + 1];
    s.SigFlags[i] = s.SigFlags[i + 1];
    s.SigNewCount[i] = s.SigNewCount[i + 1];
  }
  int last = kMaxSigs - 1;
  memset(s.SigName[last], 0, sizeof s.SigName[last]);
  memset(s.SigCode[last], 0, sizeof s.SigCode[last]);
  s.SigHighMsg[last] = s.SigDiskPtr[last] = 0;
  s.SigFlags[last] = 0;
  s.SigNewCount[last] = 0;
}

}  // namespace

void sig_table_reset() {
  current_sig = 0;
  memset(&sig_table, 0, sizeof sig_table);
}

void sig_table_startup() {
  sig_record_clear();
  sig_table.pos = 0;
  FILE* f = dos_fopen(kSigsDat, "rb");
  if (!f) {
    if (!dos_exists(kSigsDat)) create_table(current_sig);
    return;
  }
  if (read_record_at(f, 0, &sig_table.rec) != 0) sig_record_clear();
  fclose(f);
}

int sig_record_load() {
  FILE* f = dos_fopen(kSigsDat, "rb");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  sig_record r;
  long pos = offset_of(current_sig);
  int rc = current_sig >= 0 ? read_record_at(f, pos, &r) : 2;
  fclose(f);
  if (rc != 0) {
    // The buffer and its position stay as they were, so nothing can be
    // written over another SIG's record.
    char text[64];
    snprintf(text, sizeof text, "SIGS.DAT has no complete record for SIG %d", current_sig + 1);
    notify_beep(2);
    notify_status(text);
    return 1;
  }
  sig_table.rec = r;
  sig_table.pos = pos;
  return 0;
}

int sig_record_save() {
  FILE* f = dos_fopen(kSigsDat, "r+b");
  if (!f && !dos_exists(kSigsDat)) f = dos_fopen(kSigsDat, "w+b");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  int rc = write_record_at(f, sig_table.pos, sig_table.rec);
  if (fclose(f) != 0 && rc == 0) rc = 2;
  if (rc) notify_beep(rc);
  return rc ? 1 : 0;
}

int sig_record_reread() {
  FILE* f = dos_fopen(kSigsDat, "rb");
  if (!f) {
    notify_beep(3);
    return 1;
  }
  int rc = read_record_at(f, sig_table.pos, &sig_table.rec);
  fclose(f);
  if (rc) notify_beep(1);
  return rc ? 1 : 0;
}

void sig_record_clear() { memset(&sig_table.rec, 0, sizeof sig_table.rec); }

int sig_install() {
  int index = cfg->SigCount;
  sig_record_clear();
  sig_record& r = sig_table.rec;
  if (index >= 0 && index < kMaxSigs) {
    field_set(r.sig_name, sizeof r.sig_name, cfg->SigName[index], sizeof cfg->SigName[index] - 1);
  }
  r.sig_number = int16_t(index);
  r.topic_count = 0;
  // Record i belongs to SIG i: the first SIG takes the empty record made at
  // start-up, every further one the place after the last.
  sig_table.pos = offset_of(index < 0 ? 0 : index);
  if (sig_record_save() != 0) return 1;
  char text[64];
  snprintf(text, sizeof text, "%s SIG Installed.", r.sig_name);
  notify_status(text);
  return 0;
}

void sig_rename() {
  if (sig_record_load() != 0) return;
  field_set(sig_table.rec.sig_name, sizeof sig_table.rec.sig_name, cfg->SigName[current_sig],
            sizeof cfg->SigName[current_sig] - 1);
  sig_record_save();
}

void sig_remove() {
  int removed = current_sig;
  int count = cfg->SigCount;
  if (removed < 0 || removed >= kMaxSigs) return;
  // The file goes first: the settings only change once SIGS.DAT matches
  // them, so record i keeps belonging to SIG i even when the copy fails.
  if (count <= 1) {
    if (create_table(0) != 0) return;
  } else {
    if (sig_record_load() != 0) return;
    if (copy_without(removed, count) != 0) return;
  }
  settings_close_gap(removed);
  if (cfg->SigCount > 0) cfg->SigCount--;
  current_sig = 0;
  settings_dirty = 1;
}

void sig_set_read_method(const char* text) {
  field_set(sig_table.rec.read_method, sizeof sig_table.rec.read_method, text, 31);
  sig_record_save();
}

void sig_set_menu_words(const char* text) {
  if (sig_record_load() != 0) return;
  field_set(sig_table.rec.menu_words, sizeof sig_table.rec.menu_words, text, 12);
  sig_record_save();
}

const char* sig_get_menu_words() {
  sig_record_load();
  return sig_table.rec.menu_words;
}
