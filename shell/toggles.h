// shell/toggles.h -- the menu switches and their linked bits.
//
// The Communications switches are core/settings.h's session_switches; the
// protocol marks and the current SIG's options live here.
#pragma once
#include <cstdint>

// One mark per protocol code 1-5 (3 has no item); exactly one is on.
extern int16_t protocol_marks[6];
void protocol_marks_set(int code);   // the mark of this code on, the others off

// The current SIG's option word unpacked, one variable per bit: index 0 is
// bit 1 (SIG on) ... index 10 is bit 1024 (auxiliary command script).
constexpr int kSigOptions = 11;
extern int16_t sig_options[kSigOptions];
// The options that are more than a switch.
enum : int {
  kOptionCatalog = 6,         // "Update Database Catalog...": set only by "UPDATE Database Catalog"
  kOptionMethod = 8,          // "Select Message Download Method..."
  kOptionTopicDefaults = 9,   // "Change Topic Defaults..."
  kOptionAuxScript = 10,      // "Auxiliary Command Script"
};
void sig_options_load(int sig);    // from SigFlags[sig]
void sig_options_store(int sig);   // back, all off when the SIG is off
void sig_options_commit();         // back into the current SIG's word; settings_dirty
                                   // when that changed it

// Menu actions.
int master_switch_toggle(int item);
int autoprint_toggle(int item);
int protocol_choice(int item);
int sig_option_toggle(int item);
