// store/sig_captures.cpp -- every SIG's captures after a session, the
// import menu's forum and catalog files, and the SIG captures that wait.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "store/forum_steps.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/sigs.h"

namespace {

void say(const char* format, int sig) {
  char text[80];
  snprintf(text, sizeof text, format, cfg->SigName[sig]);
  notify_status(text);
}

// The message waits for a key when the user named the file, else it
// stands for 3 seconds.
void no_room(const char* format, int sig, bool user_file) {
  say(format, sig);
  if (user_file) {
    notify_hold();
  } else {
    clock_sleep_seconds(3);
  }
}

// A capture of the session is removed once all of it is in; the user's
// own file never is.
int forum_step(int sig, const char* path, bool user_file) {
  say("Opening %.20s Message File...", sig);
  if (disk_room_for(path, nullptr) != 0) {
    no_room("No diskspace to append %.20s Forum!", sig, user_file);
    return 1;
  }
  if (forum_capture_append(sig, path, user_file) != 0) return 1;
  if (user_file) return 0;
  // The counts the import raised are on the disk before the capture goes:
  // a start after a stop in between finds either the capture or them.
  if (settings_try_save() != 0) {
    forum_import_stopped("ORVIK.CFG", errno);
    return 1;
  }
  dos_remove(path);
  return 0;
}

void topic_step(int sig, const char* path, bool user_file) {
  if (!(cfg->SigFlags[sig] & kSigTopicList) || !dos_exists(path)) return;
  if (topic_list_load(sig, path, user_file) != 0) return;
  cfg->SigFlags[sig] &= uint16_t(~kSigTopicList);
  settings_dirty = 1;
}

int catalog_step(int sig, const char* path, bool user_file) {
  say("Opening %.20s Database Catalog...", sig);
  if (disk_room_for(path, nullptr) != 0) {
    no_room("No diskspace to append %.20s DB Files!", sig, user_file);
    return 1;
  }
  if (catalog_capture_add(sig, path, user_file) != 0) return 1;
  if (!user_file) dos_remove(path);
  return 0;
}

// The SIGs whose capture of this kind is there.
int waiting(const char* extension) {
  for (int sig = 0; sig < cfg->SigCount && sig < kMaxSigs; sig++) {
    char name[32];
    if (sig_file_name(sig, extension, name, sizeof name) == 0 && dos_exists(name)) return 1;
  }
  return 0;
}

int finish(const char* extension, int (*step)(int, const char*, bool)) {
  int rc = 0;
  for (int sig = 0; sig < cfg->SigCount && sig < kMaxSigs; sig++) {
    char name[32];
    if (sig_file_name(sig, extension, name, sizeof name) != 0 || !dos_exists(name)) continue;
    current_sig = sig;
    if (sig_record_load() != 0 || step(sig, name, false) != 0) rc = 1;
  }
  current_sig = 0;
  return rc;
}

int user_file_load(const char* path, int (*step)(int, const char*, bool)) {
  if (!path || !dos_exists(path)) {
    notify_status(" File not found.");
    return 1;
  }
  if (captures_finish() != 0) return 1;   // their marks would be lost under this one
  int sig = current_sig;
  if (step(sig, path, true) != 0) return 1;
  if (step == forum_step) topic_step(sig, path, true);
  return 0;
}

}  // namespace

int forum_prompt_word() {
  for (int i = 0; i < words.count; i++) {
    if (strcmp(word(i), "FORUM>") == 0) return i;
  }
  return -1;
}

int piece_first_word_is(const char* piece, size_t n, const char* w) {
  size_t i = 0;
  while (i < n && piece[i] == ' ') i++;
  size_t len = strlen(w);
  if (n - i < len || memcmp(piece + i, w, len) != 0) return 0;
  i += len;
  return i == n || piece[i] == ' ' || piece[i] == '\r' || piece[i] == '\n' || piece[i] == 0;
}

int piece_may_hold_prompt(const char* piece, size_t n) { return memmem(piece, n, "FORUM>", 6) != nullptr; }

int message_number(const char* w, long* number) {
  if (w[0] < '0' || w[0] > '9') return 0;
  long n = 0;
  for (const char* p = w; *p >= '0' && *p <= '9' && n < 100000000; p++) n = n * 10 + (*p - '0');
  *number = n;
  return n > 0 ? 1 : 0;
}

void forum_import_stopped(const char* file, int error, int bells) {
  notify_beep(bells);
  char text[kDosPath + 64];
  snprintf(text, sizeof text, "Import stopped: %s: %s", file, strerror(error));
  notify_status(text);
  notify_hold();
}

void sig_captures_load() {
  if (!(cfg->SessionFlags & kSigMaster)) return;
  for (int sig = 0; sig < cfg->SigCount && sig < kMaxSigs; sig++) {
    current_sig = sig;
    if (sig_record_load() != 0) break;
    notify_status("Checking results...");
    char name[32];
    if (import_flags.sig_forum_captured[sig] && sig_file_name(sig, "TMP", name, sizeof name) == 0) {
      forum_step(sig, name, false);
    }
    if (sig_file_name(sig, "TPC", name, sizeof name) == 0) topic_step(sig, name, false);
    if (import_flags.sig_db_captured[sig] && sig_file_name(sig, "DB", name, sizeof name) == 0) {
      catalog_step(sig, name, false);
    }
  }
  current_sig = 0;
  notify_status("");
}

int forum_file_load(const char* path) { return user_file_load(path, forum_step); }
int catalog_file_load(const char* path) { return user_file_load(path, catalog_step); }

int sig_forums_waiting() { return waiting("TMP"); }
int sig_forums_finish() { return finish("TMP", forum_step); }
int sig_catalogs_waiting() { return waiting("DB"); }
int sig_catalogs_finish() { return finish("DB", catalog_step); }
