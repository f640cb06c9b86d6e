// convert/convert.cpp -- the converter's run, and the SIG table it builds
// from the forum data.
#include "convert/convert.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "convert/cv_files.h"
#include "core/settings.h"
#include "store/sigs.h"

namespace {

constexpr const char* kConfigDat = "CONFIG.DAT";
constexpr const char* kForumDat = "FORUM.DAT";
constexpr const char* kMessagesDat = "MESSAGES.DAT";
constexpr const char* kMessagesTxt = "MESSAGES.TXT";
constexpr const char* kOrvikCfg = "ORVIK.CFG";
constexpr const char* kCfgWork = "ORVIK.$$$";
constexpr uint16_t kForumRecordLen = 256;

// Keys of FORUM.DAT.
constexpr int kForumKeySig = 4;     // the SIG number, 2 bytes
constexpr int kForumKeyTopic = 5;   // a text; topics begin at "0000"

// Fields of a FORUM.DAT entry: offset, and how far its text may run.
struct ForumText {
  int offset;
  int width;
};
constexpr int kForumKind = 4;       // int32: 0 in SIG and topic entries
constexpr int kForumSig = 16;       // int16: the SIG number
constexpr ForumText kForumMenuWords = {18, 26};
constexpr ForumText kForumDate = {44, 41};
constexpr ForumText kForumTopic = {85, 38};
constexpr ForumText kForumMethod = {123, 133};

struct Run {
  CvFile config, messages, forum;
  Settings settings;
  sig_record rec;
  CvNewFile sigs;
};

void bells(int n) {
  for (int i = 0; i < n; i++) fputc('\a', convert_out);
}

// A text field of an entry, NUL-terminated within its width, cut to `max`.
void take_text(const uint8_t* entry, ForumText field, char* out, size_t max) {
  const char* p = reinterpret_cast<const char*>(entry + field.offset);
  size_t n = strnlen(p, size_t(field.width));
  if (n > max) n = max;
  memcpy(out, p, n);
  out[n] = '\0';
}

int16_t get_int16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }
int32_t get_int32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// Puts the SIG number in the key buffer for key 4.
void sig_key(CvFile& f, int sig) {
  memset(f.key, 0, sizeof f.key);
  f.key[0] = uint8_t(sig);
  f.key[1] = uint8_t(sig >> 8);
}

// Topics of SIG i, from key 5.  -1 when a call failed.
int scan_topics(Run& r, int sig) {
  CvFile& f = r.forum;
  int st;
  if ((st = cv_check(f, kBtrKeyFirst, kForumKeySig)) != 0) return st < 0 ? -1 : 0;
  sig_key(f, sig);
  if ((st = cv_check(f, kBtrKeyEqual, kForumKeySig)) != 0) return st < 0 ? -1 : 0;
  if ((st = cv_check(f, kBtrKeyFirst, kForumKeyTopic)) != 0) return st < 0 ? -1 : 0;
  memset(f.key, 0, sizeof f.key);
  memcpy(f.key, "0000", 4);
  if ((st = cv_check(f, kBtrKeyGreaterEq, kForumKeyTopic)) != 0) {
    if (st > 0) bells(1);
    return st < 0 ? -1 : 0;
  }
  for (;;) {
    uint8_t position[4];
    if (cv_locate(f, position) || cv_direct(f, position, kForumKeyTopic)) return -1;
    if (get_int32(f.data + kForumKind) != 0) break;
    char name[20];
    take_text(f.data, kForumTopic, name, sizeof name - 1);
    if (get_int16(f.data + kForumSig) == sig && strncmp(name, "00", 2) != 0) {
      int t = r.rec.topic_count;
      fprintf(convert_out, "Inserting topic #%d: %s\n", t + 1, name);
      memcpy(r.rec.topic_name[t], name, sizeof name);
      r.rec.topic_read[t] = 1;
      r.rec.topic_update[t] = 1;
      char date[42];
      take_text(f.data, kForumDate, date, sizeof date - 1);
      if (strchr(date, '-')) snprintf(r.rec.topic_date[t], sizeof r.rec.topic_date[t], "%-14.14s", date);
      // A SIG record holds 16 topics: the scan ends with the 16th.
      if (++r.rec.topic_count == kMaxTopics) break;
    }
    if ((st = cv_get(f, kBtrGetNext, kForumKeyTopic)) != 0) return st < 0 ? -1 : 0;
  }
  return 0;
}

// The method and the menu words of SIG i, from its first entry by key 4.
int method_and_menu(Run& r, int sig) {
  CvFile& f = r.forum;
  sig_key(f, sig);
  int st = cv_check(f, kBtrKeyEqual, kForumKeySig);
  if (st != 0) return st < 0 ? -1 : 0;
  uint8_t position[4];
  if (cv_locate(f, position) || cv_direct(f, position, kForumKeySig)) return -1;
  if (strncmp(r.settings.SigCode[sig], "OTH", sizeof r.settings.SigCode[sig]) == 0)
    take_text(f.data, kForumMenuWords, r.rec.menu_words, sizeof r.rec.menu_words - 1);
  if (r.settings.SigFlags[sig] & kSigReadMethod)
    take_text(f.data, kForumMethod, r.rec.read_method, sizeof r.rec.read_method - 1);
  return 0;
}

// SIGS.DAT, one record per SIG of the configuration.  -1 when a call failed.
int build_sig_table(Run& r) {
  if (cv_new_open(r.sigs, kSigsTmp, 0644)) {
    bells(3);
    return 0;
  }
  int count = r.settings.SigCount > kMaxSigs ? kMaxSigs : r.settings.SigCount;
  for (int i = 0; i < count; i++) {
    memset(&r.rec, 0, sizeof r.rec);
    char name[20];
    memcpy(name, r.settings.SigName[i], sizeof name - 1);
    name[sizeof name - 1] = '\0';
    fprintf(convert_out, "\nScanning SIG #%d: %s\n\n", i + 1, name);
    r.rec.sig_number = int16_t(i);
    memcpy(r.rec.sig_name, name, sizeof name);
    if (scan_topics(r, i) < 0 || method_and_menu(r, i) < 0) return -1;
    if (cv_new_write(r.sigs, &r.rec, sizeof r.rec)) {
      bells(2);
      cv_new_abandon(r.sigs);
      return 0;
    }
  }
  if (cv_new_commit(r.sigs, kSigsDat)) bells(2);
  return 0;
}

// ORVIK.CFG, the configuration record as it stands.  0 written.
int write_settings(const Run& r) {
  CvNewFile cfgfile;
  if (cv_new_open(cfgfile, kCfgWork, 0600) == 0 && cv_new_write(cfgfile, &r.settings, sizeof r.settings) == 0 &&
      cv_new_commit(cfgfile, kOrvikCfg) == 0)
    return 0;
  cv_new_abandon(cfgfile);
  fprintf(convert_out, "There is a problem opening ORVIK.CFG!\n");
  return 1;
}

// MESSAGES.TXT must be there: created holding an empty line when missing.
int messages_text() {
  if (cv_find(kMessagesTxt)) return 0;
  CvNewFile text;
  if (cv_new_open(text, kMessagesTxt, 0644) == 0 && cv_new_write(text, "\r\n", 2) == 0 &&
      cv_ops->close(text.fd) == 0)
    return 0;
  cv_new_abandon(text);
  return 1;
}

void close_all(Run& r) {
  cv_close(r.config);
  cv_close(r.messages);
  cv_close(r.forum);
}

int stop(Run& r) {
  cv_new_abandon(r.sigs);
  close_all(r);
  return kCvExitBtrieve;
}

}  // namespace

static_assert(sizeof(Settings) == kSettingsSize);
static_assert(sizeof(CvFile::data) >= kSettingsSize);

int convert_run() {
  static Run r;
  r = Run{};
  r.config.pos = r.messages.pos = r.forum.pos = BtrPosition{};
  if (!cv_is_file(kConfigDat)) {
    bells(1);
    fprintf(convert_out, "\nData files not found.\n");
    return kCvExitOk;
  }
  // The record manager is built in: there is no resident program to look for.
  if (cv_open(r.config, kConfigDat, kSettingsSize)) return stop(r);
  int st = cv_check(r.config, kBtrKeyFirst, 0);
  if (st < 0) return stop(r);
  if (st == 0 && cv_get(r.config, kBtrGetFirst, 0) < 0) return stop(r);
  if (st > 0 || r.config.data[0] == 0) {
    close_all(r);
    bells(1);
    fprintf(convert_out, "\nNo data to convert.\n");
    return kCvExitOk;
  }
  memcpy(&r.settings, r.config.data, sizeof r.settings);

  if (messages_text()) {
    close_all(r);
    fprintf(convert_out, "\nOops. MESSAGES.TXT is missing!\n");
    return kCvExitOk;
  }
  if (cv_open(r.messages, kMessagesDat, kForumRecordLen) || cv_open(r.forum, kForumDat, kForumRecordLen))
    return stop(r);
  st = cv_check(r.forum, kBtrKeyFirst, kForumKeySig);
  if (st < 0 || (st == 0 && cv_get(r.forum, kBtrGetLast, kForumKeySig) < 0)) return stop(r);

  if (cv_find(kOrvikCfg)) {
    bells(1);
    fprintf(convert_out, "\nORVIK.CFG already exists!!\n");
  } else if (write_settings(r) == 0) {
    if (!cv_find(kSigsDat) && r.settings.SigCount > 0 && build_sig_table(r) < 0) return stop(r);
    fprintf(convert_out, "\nCleaning up....\n");
  }
  close_all(r);
  fprintf(convert_out, "\nDone!\n");
  fprintf(convert_out, "\nType ORVIK to launch.\n");
  return kCvExitOk;
}
