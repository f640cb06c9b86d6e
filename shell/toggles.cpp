// shell/toggles.cpp
#include "shell/toggles.h"

#include "core/settings.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "shell/menus.h"
#include "store/sigs.h"

int16_t protocol_marks[6];
int16_t sig_options[kSigOptions];

void protocol_marks_set(int code) {
  for (int16_t& m : protocol_marks) m = 0;
  if (code >= 1 && code <= 5) protocol_marks[code] = 1;
}

void protocol_marks_reset() { protocol_marks_set(4); }

void sig_options_load(int sig) {
  uint16_t word = sig >= 0 && sig < kMaxSigs ? cfg->SigFlags[sig] : 0;
  for (int i = 0; i < kSigOptions; i++) sig_options[i] = (word >> i) & 1;
}

void sig_options_store(int sig) {
  if (sig < 0 || sig >= kMaxSigs) return;
  if (!sig_options[0]) {
    for (int16_t& v : sig_options) v = 0;
  }
  uint16_t word = cfg->SigFlags[sig] & uint16_t(~((1u << kSigOptions) - 1));
  for (int i = 0; i < kSigOptions; i++) {
    if (sig_options[i]) word = uint16_t(word | (1u << i));
  }
  cfg->SigFlags[sig] = word;
}

void sig_options_commit() {
  if (current_sig < 0 || current_sig >= kMaxSigs) return;
  uint16_t before = cfg->SigFlags[current_sig];
  sig_options_store(current_sig);
  if (cfg->SigFlags[current_sig] != before) settings_dirty = 1;
}

int master_switch_toggle(int) {
  menu_toggle_current();
  settings_dirty = 1;
  session_switches_store();
  return kResultRedraw;
}

int autoprint_toggle(int) {
  menu_toggle_current();
  cfg->AutoPrint = session_switches.autoprint ? 1 : 0;
  settings_dirty = 1;
  return kResultRedraw;
}

int protocol_choice(int) {
  protocol_marks_set(0);
  menu_toggle_current();
  for (int code = 1; code <= 5; code++) {
    if (protocol_marks[code]) cfg->Protocol = int16_t(code);
  }
  settings_dirty = 1;
  return kResultRedraw;
}

int sig_option_toggle(int) {
  menu_toggle_current();
  settings_dirty = 1;
  int m = menu_running();
  int16_t* v = menu_item_toggle(m, menu_current_item(m));
  if (v == &sig_options[kOptionCatalog] && *v) {
    // Only "UPDATE Database Catalog" sets this option.
    kit_beep();
    *v = 0;
  }
  sig_options_store(current_sig);
  return kResultRedraw;
}
