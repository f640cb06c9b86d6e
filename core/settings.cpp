// core/settings.cpp -- loading, saving and defaulting the settings record.
#include "core/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/notify.h"
#include "platform/cleanup.h"
#include "platform/dos.h"

static_assert(sizeof(Settings) == kSettingsSize);
static_assert(offsetof(Settings, Username) == 0);
static_assert(offsetof(Settings, Password) == 13);
static_assert(offsetof(Settings, PhoneNum) == 26);
static_assert(offsetof(Settings, RealName) == 43);
static_assert(offsetof(Settings, Access) == 83);
static_assert(offsetof(Settings, DialPfix) == 96);
static_assert(offsetof(Settings, reserved_120) == 120);
static_assert(offsetof(Settings, BaudRate) == 200);
static_assert(offsetof(Settings, CommPort) == 202);
static_assert(offsetof(Settings, SigCount) == 204);
static_assert(offsetof(Settings, SigName) == 206);
static_assert(offsetof(Settings, SigHighMsg) == 846);
static_assert(offsetof(Settings, SigDiskPtr) == 974);
static_assert(offsetof(Settings, SessionFlags) == 1102);
static_assert(offsetof(Settings, AutoPrint) == 1104);
static_assert(offsetof(Settings, DeleteAfterImport) == 1106);
static_assert(offsetof(Settings, reserved_1108) == 1108);
static_assert(offsetof(Settings, Protocol) == 1137);
static_assert(offsetof(Settings, reserved_1139) == 1139);
static_assert(offsetof(Settings, SigFlags) == 1152);
static_assert(offsetof(Settings, reserved_1216) == 1216);
static_assert(offsetof(Settings, Courtesy) == 1220);
static_assert(offsetof(Settings, NetHost) == 1261);
static_assert(offsetof(Settings, SigCode) == 1274);
static_assert(offsetof(Settings, FilePath) == 1402);
static_assert(offsetof(Settings, SigNewCount) == 1434);
static_assert(offsetof(Settings, reserved_1498) == 1498);
static_assert(offsetof(Settings, reserved_1502) == 1502);
// The record is the file image: only a little-endian machine may lay it over memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

namespace {

constexpr const char* kOpenProblem = "There is a problem opening ORVIK.CFG!\n";
constexpr unsigned char kPasswordShift = 0x5D;

Settings record;

// The file the last failed write was at and why.
struct WriteFailure {
  char name[kDosPath + 16];
  int error;
};
WriteFailure failure;

bool failed(const char* name) {
  failure.error = errno;
  snprintf(failure.name, sizeof failure.name, "%s", name);
  return false;
}

// The fixed message, then which file and why, after the terminal is restored.
[[noreturn]] void open_problem() {
  char text[kDosPath + 160];
  snprintf(text, sizeof text, "%sorvik: %s: %s\n", kOpenProblem, failure.name, strerror(failure.error));
  cleanup_fatal(1, text);
}

// ORVIK.CFG is there but cannot be read.
[[noreturn]] void unusable(int why) {
  char target[kDosPath];
  dos_resolve(kConfigName, target);
  errno = why;
  failed(target);
  open_problem();
}

// The whole record through a temporary file renamed over ORVIK.CFG, so
// ORVIK.CFG never exists torn, short or empty, not even on the first start.
// The file holds the service password: only its owner may read it.
bool write_record() {
  int rc = dos_save_whole(kConfigName, cfg, kSettingsSize, true);
  if (rc == 0) return true;
  char target[kDosPath];
  dos_resolve(kConfigName, target);
  char name[kDosPath + 8];
  snprintf(name, sizeof name, "%s%s", target, rc == 1 ? ".new" : "");
  return failed(name);
}

void trim_copy(char* field, size_t width, const char* text) {
  memset(field, 0, width);
  size_t n = strnlen(text, width - 1);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) n--;
  memcpy(field, text, n);
}

}  // namespace

static void write_new_record();

Settings* cfg = &record;
int settings_dirty = 0;
int first_run_state = 0;
SessionSwitches session_switches;

void settings_load() {
  cfg = &record;
  memset(cfg, 0, sizeof *cfg);
  settings_dirty = 0;
  FILE* f = dos_fopen(kConfigName, "rb");
  if (f) {
    // A short file is read as far as it goes; one that fails to read is
    // not short, and running on its zeros would save them over it later.
    size_t got = fread(cfg, 1, kSettingsSize, f);
    bool unreadable = got < size_t(kSettingsSize) && ferror(f);
    int why = errno;
    fclose(f);
    if (unreadable) unusable(why);
    first_run_state = cfg->Username[0] == 0 ? 2 : 0;
    session_switches_load();
    return;
  }
  int why = errno;
  if (dos_exists(kConfigName)) unusable(why);   // there, but not readable: never replaced
  first_run_state = 1;
  settings_defaults();
  sig_table_clear();
  write_new_record();  // first_run_state stays 1: the settings dialog opens
}

void settings_save() {
  if (!write_record()) open_problem();
  settings_dirty = 0;
}

int settings_try_save() {
  if (!write_record()) return 1;
  settings_dirty = 0;
  return 0;
}

void settings_defaults() {
  memset(cfg->Username, 0, sizeof cfg->Username);
  memset(cfg->Password, 0, sizeof cfg->Password);
  memset(cfg->PhoneNum, 0, sizeof cfg->PhoneNum);
  memset(cfg->RealName, 0, sizeof cfg->RealName);
  memset(cfg->Access, 0, sizeof cfg->Access);
  memset(cfg->DialPfix, 0, sizeof cfg->DialPfix);
  memset(cfg->FilePath, 0, sizeof cfg->FilePath);
  memset(cfg->reserved_120, 0, sizeof cfg->reserved_120);
  memset(cfg->reserved_1108, 0, sizeof cfg->reserved_1108);
  memset(cfg->reserved_1139, 0, sizeof cfg->reserved_1139);
  memset(cfg->reserved_1216, 0, sizeof cfg->reserved_1216);
  memset(cfg->reserved_1498, 0, sizeof cfg->reserved_1498);
  memset(cfg->reserved_1502, 0, sizeof cfg->reserved_1502);
  cfg->BaudRate = 2400;
  cfg->CommPort = 2;
  cfg->SessionFlags = 0;
  cfg->AutoPrint = 0;
  cfg->DeleteAfterImport = 0;
  snprintf(cfg->DialPfix, sizeof cfg->DialPfix, "%s", kDefaultDialPrefix);
}

// The finishing half of the defaults, written to the file.
static void write_new_record() {
  cfg->AutoPrint = 0;
  cfg->DeleteAfterImport = 0;
  cfg->Protocol = 4;
  session_switches = SessionSwitches{};
  cfg->SessionFlags |= 0x003F;
  session_switches_load();
  if (!write_record()) open_problem();
}

void settings_write_new() {
  write_new_record();
  first_run_state = 0;
}

void sig_table_clear() {
  for (int i = 0; i < kMaxSigs; i++) {
    memset(cfg->SigName[i], 0, sizeof cfg->SigName[i]);
    memset(cfg->SigCode[i], 0, sizeof cfg->SigCode[i]);
    cfg->SigHighMsg[i] = 0;
    cfg->SigDiskPtr[i] = 0;
    cfg->SigFlags[i] = 0;
    cfg->SigNewCount[i] = 0;
  }
  cfg->SigCount = 0;
}

// Every byte, the terminating NUL included, is stored shifted; a plain NUL
// follows when the field has room for it.
void password_put(const char* text) {
  size_t width = sizeof cfg->Password;
  size_t n = strnlen(text, width - 1);
  memset(cfg->Password, 0, width);
  for (size_t i = 0; i <= n; i++) {
    unsigned char c = i < n ? static_cast<unsigned char>(text[i]) : 0;
    cfg->Password[i] = char(static_cast<unsigned char>(c + kPasswordShift));
  }
}

void password_get(char* out) {
  size_t width = sizeof cfg->Password;
  memset(out, 0, width);
  for (size_t i = 0; i < width; i++) {
    unsigned char stored = static_cast<unsigned char>(cfg->Password[i]);
    unsigned char c = stored - kPasswordShift;
    if (stored == 0 || c == 0) break;  // an empty field reads as no password
    out[i] = char(c);
  }
  out[width - 1] = 0;
}

void shutdown_files() {
  if (settings_dirty && first_run_state == 0) {
    notify_status("Saving defaults....");
    settings_save();
  }
  notify_status("Closing Files......");
  for (const char* name : {"MESSAGES.PRE", "FORUM.PRE", "CONFIG.PRE", "mytest.txt", "messages.tmp"}) {
    if (dos_exists(name)) dos_remove(name);
  }
}

void settings_accept(const SettingsForm& form) {
  trim_copy(cfg->RealName, sizeof cfg->RealName, form.RealName);
  trim_copy(cfg->Username, sizeof cfg->Username, form.Username);
  trim_copy(cfg->Access, sizeof cfg->Access, form.Access);
  trim_copy(cfg->PhoneNum, sizeof cfg->PhoneNum, form.PhoneNum);
  trim_copy(cfg->DialPfix, sizeof cfg->DialPfix, form.DialPfix);
  if (strlen(cfg->DialPfix) < 3) {
    snprintf(cfg->DialPfix, sizeof cfg->DialPfix, "%s", kDefaultDialPrefix);
  }

  // FilePath: the first word of the field, without a final slash or backslash.
  memset(cfg->FilePath, 0, sizeof cfg->FilePath);
  const char* p = form.FilePath;
  while (*p == ' ') p++;
  size_t n = 0;
  while (p[n] && p[n] != ' ' && n < sizeof cfg->FilePath - 1) n++;
  if (n > 1) {
    if (p[n - 1] == '\\' || p[n - 1] == '/') n--;
    memcpy(cfg->FilePath, p, n);
  }

  char typed[sizeof cfg->Password];
  trim_copy(typed, sizeof typed, form.Password);
  if (strlen(typed) >= 3) password_put(typed);

  cfg->CommPort = int16_t(form.CommPort <= 0 ? 2 : form.CommPort);
  cfg->BaudRate = int16_t(form.BaudRate);
  settings_dirty = 1;
  first_run_state = 0;
}

void settings_validate() {
  if (cfg->Protocol < 1 || cfg->Protocol > 5) {
    cfg->Protocol = 4;
    settings_dirty = 1;
  }
}

void session_switches_load() {
  uint16_t f = cfg->SessionFlags;
  SessionSwitches& s = session_switches;
  s.email_master = (f & kEmailMaster) != 0;
  s.retrieve_mail = (f & kRetrieveMail) != 0;
  s.send_mail = (f & kSendMail) != 0;
  s.sig_master = (f & kSigMaster) != 0;
  s.get_sig_messages = (f & kGetSigMessages) != 0;
  s.post_sig_messages = (f & kPostSigMessages) != 0;
  s.clear_mailbox = (f & kClearMailbox) != 0;
  s.spare_40 = (f & 0x0040) != 0;
  s.spare_80 = (f & 0x0080) != 0;
  s.autoprint = cfg->AutoPrint == 1;
}

void session_switches_store() {
  SessionSwitches& s = session_switches;
  if (!s.email_master) s.send_mail = s.retrieve_mail = 0;
  if (!s.sig_master) s.get_sig_messages = s.post_sig_messages = 0;
  uint16_t f = cfg->SessionFlags;
  auto put = [&f](uint16_t bit, int16_t on) { f = on ? uint16_t(f | bit) : uint16_t(f & ~bit); };
  put(kEmailMaster, s.email_master);
  put(kRetrieveMail, s.retrieve_mail);
  put(kSendMail, s.send_mail);
  put(kSigMaster, s.sig_master);
  put(kGetSigMessages, s.get_sig_messages);
  put(kPostSigMessages, s.post_sig_messages);
  put(kClearMailbox, s.clear_mailbox);
  put(0x0040, s.spare_40);
  put(0x0080, s.spare_80);
  cfg->SessionFlags = f;
  cfg->AutoPrint = s.autoprint ? 1 : 0;
}
