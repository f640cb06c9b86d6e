// shell/settings_dialog.cpp
#include "shell/settings_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/picklist.h"
#include "kit/window.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "store/sigs.h"

namespace {

constexpr PickItem kConnect[] = {
    {"Tymnet", "Tymnet"}, {"SprintNet", "SprintNet"}, {"Direct", "Direct"}, {"PTT", "PTT"}};
constexpr PickItem kBauds[] = {
    {"300", "300"}, {"1200", "1200"}, {"2400", "2400"}, {"9600", "9600"}, {"19200", "19200"}};
constexpr PickItem kLocations[] = {
    {"GROUPS & CLUBS", "GROUPS & CLUBS"}, {"COMPUTING", "COMPUTING"}, {"ENTERTAINMENT", "ENTERTAINMENT"},
    {"REFERENCE", "REFERENCE"}, {"MAIN MENU", "MAIN MENU"}, {"NEWS", "NEWS"}, {"CUSTOM", "CUSTOM"},
    {"DEFAULT SIG", "DEFAULT SIG"}, {"OTHER", "OTHER"}};
constexpr int kCount(const auto& a) { return int(sizeof a / sizeof a[0]); }

constexpr int kSettingsStyle = 12294;
constexpr int kBoxStyle = kWinFrame | kWinShown | kWinCursor;
constexpr int kFieldCol = 14;
constexpr const char* kStars = "*********";
constexpr int kPasswordRow = 3;

// The edit buffers, in the order of the form.
enum { kRealName, kUsername, kPassword, kAccess, kPhoneNum, kCommPort, kBaudRate, kDialPfix, kFilePath, kFields };

struct FieldSpec {
  const char* prompt;
  int picture_len;
  const char* help;
};

// RealName is preset in its full picture width, so a long name survives an
// edit of the other fields.
constexpr FieldSpec kSpecs[kFields] = {
    {"RealName:", 38, "Please enter your FULL name                  "},
    {"Username:", 12, "Please enter your QUORRA Username               "},
    {"Password:", 12, "Please enter your password                   "},
    {"Access  :", 9, ""},
    {"PhoneNum:", 15, "Enter Phone Number to Dial                   "},
    {"CommPort:", 2, "Enter COM Port to use (usually 1 or 2)       "},
    {"BaudRate:", 5, ""},
    {"DialPfix:", 23, "Enter Modem Dialing Command (e.g. ATDT)      "},
    {"FilePath:", 30, "PATH for file downloads (optional)            "},
};

struct DialogState {
  int connect = -1, baud = -1, location = -1;
  int window = -1;
  char buf[kFields][kMaxFieldLen + 2];
  char new_password[13];
};

DialogState dg;

void trim_right(char* s) {
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
}

void upper(char* s) {
  for (; *s; s++) *s = char(toupper(uint8_t(*s)));
}

int check_real_name(char* text) {
  char copy[kMaxFieldLen + 1];
  snprintf(copy, sizeof copy, "%s", text);
  int count = 0;
  for (char* w = strtok(copy, " "); w; w = strtok(nullptr, " ")) count++;
  if (count >= 2) return 0;
  kit_beep();
  return 1;
}

int check_upper(char* text) {
  upper(text);
  return 0;
}

int check_password(char* text) {
  char typed[kMaxFieldLen + 1];
  snprintf(typed, sizeof typed, "%s", text);
  trim_right(typed);
  size_t n = strlen(typed);
  if (n == 0) {
    char known[13] = "";
    if (cfg->Password[0]) password_get(known);   // an empty field holds no password
    if (strlen(known) >= 3) return 0;
  } else if (n >= 3 && n <= 12) {
    snprintf(dg.new_password, sizeof dg.new_password, "%.12s", typed);
    memset(text, ' ', strlen(text));   // never shown again
    return 0;
  }
  kit_beep();
  return 1;
}

int after_access(char*) {
  win_print_at(dg.window, kPasswordRow, kFieldCol, kStars, 0x07);
  return 0;
}

constexpr FieldCheck kChecks[kFields] = {check_real_name, check_upper, check_password, after_access,
                                         nullptr, nullptr, nullptr, nullptr, check_upper};

void picture(int len, char* out) {
  memset(out, 'x', size_t(len));
  out[len] = 0;
}

void fill_buffers() {
  for (auto& b : dg.buf) {
    memset(b, ' ', sizeof b - 1);
    b[sizeof b - 1] = 0;
  }
  snprintf(dg.buf[kRealName], sizeof dg.buf[0], "%-38.38s", cfg->RealName);
  snprintf(dg.buf[kUsername], sizeof dg.buf[0], "%-12.12s", cfg->Username);
  snprintf(dg.buf[kAccess], sizeof dg.buf[0], "%-9.9s", cfg->Access);
  snprintf(dg.buf[kPhoneNum], sizeof dg.buf[0], "%-15.15s", cfg->PhoneNum);
  snprintf(dg.buf[kCommPort], sizeof dg.buf[0], "%-2d", cfg->CommPort);
  snprintf(dg.buf[kBaudRate], sizeof dg.buf[0], "%-5d", cfg->BaudRate);
  snprintf(dg.buf[kDialPfix], sizeof dg.buf[0], "%-23.23s", cfg->DialPfix);
  snprintf(dg.buf[kFilePath], sizeof dg.buf[0], "%-30.30s", cfg->FilePath);
  dg.new_password[0] = 0;
}

void rewrite_headers() {
  char header[kPickHeaderMax];
  int pos = picklist_find(dg.connect, cfg->Access);
  if (pos > 0) {
    snprintf(header, sizeof header, "13 14 5 %d Connect Via", pos);
    picklist_set_header(dg.connect, header);
  }
  pos = 0;
  for (int i = 0; i < picklist_count(dg.baud); i++) {
    if (atoi(picklist_text(dg.baud, i)) == cfg->BaudRate) pos = i + 1;
  }
  if (pos > 0) {
    snprintf(header, sizeof header, "16 14 5 %d Baud Rates", pos);
    picklist_set_header(dg.baud, header);
  }
}

void show_schedule(int w) {
  int scheduled[28], n = 0;
  for (int i = 0; i < 28 && i < cfg->SigCount; i++) {
    if (cfg->SigFlags[i] & kSigScheduled) scheduled[n++] = i;
  }
  if (n == 0) return;
  if (n < 13) {
    win_print_at(w, 0, 51, "SIG Schedule", kit_defaults.field);
    for (int i = 0; i < n; i++) win_print_at(w, 1 + i, 51, cfg->SigName[scheduled[i]], -1);
    return;
  }
  win_print_at(w, 0, 51, "SIG Schedule", -1);
  for (int i = 0; i < n && i < 24; i++) win_print_at(w, 1 + i % 12, i < 12 ? 41 : 61, cfg->SigName[scheduled[i]], -1);
}

// The current values, shown before the form when the dialog is not the
// first-time set-up.  Returns 1 when the key read ends the dialog.
int preview() {
  int w = dg.window;
  win_print_at(w, 1, kFieldCol, cfg->RealName, 0x70);
  win_print_at(w, 2, kFieldCol, cfg->Username, -1);
  win_print_at(w, 3, kFieldCol, kStars, -1);
  win_print_at(w, 4, kFieldCol, cfg->Access, -1);
  win_print_at(w, 5, kFieldCol, cfg->PhoneNum, -1);
  char num[16];
  snprintf(num, sizeof num, "%-2d", cfg->CommPort);
  win_print_at(w, 6, kFieldCol, num, -1);
  snprintf(num, sizeof num, "%-5d", cfg->BaudRate);
  win_print_at(w, 7, kFieldCol, num, -1);
  win_print_at(w, 8, kFieldCol, cfg->DialPfix, -1);
  win_print_at(w, 9, kFieldCol, cfg->FilePath, -1);
  int key = kit_get_key();
  if (key == kKeyEsc || key == kKeyLeft || key == kKeyRight) {
    if (key == kKeyLeft) kit_push_key(kKeyLeft);
    if (key == kKeyRight) {
      kit_push_key(kKeyRight);
      kit_push_key(kKeyEnter);
    }
    return 1;
  }
  kit_push_key(key);
  return 0;
}

void store_values() {
  SettingsForm f{};
  auto take = [](char* out, size_t size, const char* text) {
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = 0;
    trim_right(out);
  };
  take(f.RealName, sizeof f.RealName, dg.buf[kRealName]);
  take(f.Username, sizeof f.Username, dg.buf[kUsername]);
  take(f.Password, sizeof f.Password, dg.new_password);
  take(f.Access, sizeof f.Access, dg.buf[kAccess]);
  take(f.PhoneNum, sizeof f.PhoneNum, dg.buf[kPhoneNum]);
  take(f.DialPfix, sizeof f.DialPfix, dg.buf[kDialPfix]);
  take(f.FilePath, sizeof f.FilePath, dg.buf[kFilePath]);
  f.CommPort = atoi(dg.buf[kCommPort]);
  f.BaudRate = atoi(dg.buf[kBaudRate]);
  settings_accept(f);
  for (auto& b : dg.buf) memset(b, ' ', sizeof b - 1);
  dg.new_password[0] = 0;
}

}  // namespace

void settings_dialog_reset() { dg = DialogState{}; }

void settings_picklists_create() {
  dg.connect = picklist_create("13 14 4 1 Connect Via", kConnect, kCount(kConnect));
  dg.baud = picklist_create("16 14 5 1 Baud Rates", kBauds, kCount(kBauds));
  dg.location = picklist_create("10 31 9 1 Menu Location", kLocations, kCount(kLocations));
}

int settings_picklist_connect() { return dg.connect; }
int settings_picklist_baud() { return dg.baud; }
int settings_picklist_location() { return dg.location; }

void settings_dialog(int first_time) {
  dg.window = win_open(8, 1, 22, 78, "DEFAULT SETTINGS", kSettingsStyle, 23, 78, 1, ' ');
  if (dg.window < 0) kit_fatal("Unable to open main_win.  Aborting");
  int w = dg.window;
  for (int i = 0; i < kFields; i++) win_print_at(w, 1 + i, 4, kSpecs[i].prompt, -1);
  show_schedule(w);
  if (!first_time && preview()) {
    win_clear(w);
    win_close(w);
    return;
  }
  picklist_set_keys(kKeyUp, kKeyDown);
  fill_buffers();
  rewrite_headers();
  int form = form_create(w);
  for (int i = 0; i < kFields; i++) {
    char pic[kMaxFieldLen + 1];
    picture(kSpecs[i].picture_len, pic);
    int list = i == kAccess ? dg.connect : i == kBaudRate ? dg.baud : -1;
    int f = field_define(form, 1 + i, kFieldCol, pic, dg.buf[i], kChecks[i], kSpecs[i].help, list);
    field_set_attrs(form, f, 0x07, i == kBaudRate ? 0x07 : 0x70);
    if (i == kPassword) field_set_cover(form, f, kStars);
  }
  int r = form_read(form);
  bool store = r == 0;
  if (r != 0) {
    win_select(w);
    if (quick_yes_no("Save Settings?")) {
      store = true;
      if (!first_time) {
        form_accept_edits(form);
      } else {
        fill_buffers();
      }
    }
  }
  form_close(form);
  if (store) store_values();
  win_clear(w);
  win_close(w);
}

void menu_location_dialog() {
  int w = win_open(6, 20, 13, 58, "", kBoxStyle, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  picklist_set_keys(kKeyUp, kKeyDown);
  char choice[16];
  memset(choice, ' ', 14);
  choice[14] = 0;
  int form = form_create(w);
  int f = field_define(form, 4, 11, "xxxxxxxxxxxxxx", choice, nullptr, "", dg.location);
  field_set_attrs(form, f, 0x07, 0x17);
  int r = form_read(form);
  form_close(form);
  char* code = cfg->SigCode[current_sig];
  if (r != 0) {
    kit_beep();
    if (strlen(code) < 2) {
      snprintf(code, 4, "GRO");
      settings_dirty = 1;
    }
    win_close(w);
    return;
  }
  trim_right(choice);
  if (strncmp(choice, "DEFAU", 5) == 0) {
    for (int i = 0; i < cfg->SigCount && i < kMaxSigs; i++) {
      if (i == current_sig || strncmp(cfg->SigCode[i], "DEF", 3) != 0) continue;
      char text[64];
      snprintf(text, sizeof text, "You already have a Default SIG! %s", cfg->SigName[i]);
      status_show(text);
      beep_times(3);
      snprintf(choice, sizeof choice, "MAIN MENU");
      break;
    }
  }
  if (strcmp(choice, "OTHER") == 0) {
    if (prompt_line("What MENU?") != 0) {
      win_close(w);
      return;
    }
    snprintf(code, 4, "OTH");
    char menu_words[13];
    snprintf(menu_words, sizeof menu_words, "%.12s", words.line);
    sig_set_menu_words(menu_words);
  } else if (strcmp(choice, "CUSTOM") == 0) {
    snprintf(code, 4, "OTH");
    sig_set_menu_words("GRO CUS");
  } else {
    snprintf(code, 4, "%.3s", choice);
  }
  settings_dirty = 1;
  win_close(w);
}
