// shell/menu_actions.cpp
#include "shell/menu_actions.h"

#include "core/app.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "shell/dialogs.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

void push_keys(int first, int second) {
  kit_push_key(first);
  kit_push_key(second);
}

}  // namespace

int settings_action(int) {
  settings_dialog(0);
  return 0;
}

int quit_action(int) { shell_quit(); }

int autologin_action(int) {
  push_keys(kKeyEsc, kKeyF1);
  return 0;
}

int realtime_action(int) {
  push_keys(kKeyEsc, kKeyF2);
  return 0;
}

int conference_main_area(int) {
  app.conference_area = 0;
  status_show("");
  kit_push_key(kKeyEsc);
  return 0;
}

int conference_sig_area(int) {
  if (sig_pick(0) != 0) {
    status_hold();
    return 0;
  }
  app.conference_area = int16_t(current_sig + 1);
  status_show("");
  kit_push_key(kKeyEsc);
  return 0;
}

int conference_action(int) {
  app.conference_area = -1;
  menu_run(shell_menus.conference);
  if (app.conference_area < 0) {
    app.conference_area = 0;
    return 0;
  }
  push_keys(kKeyEsc, kKeyF4);
  return 0;
}

namespace {

int pack_after_question(const char* question, int mode) {
  if (ask_yes_no(question)) mail_pack(mode);
  return 0;
}

}  // namespace

int purge_all_action(int) { return pack_after_question("PURGE ALL MESSAGES?", 0); }
int zap_sent_action(int) { return pack_after_question("DELETE ALL SENT MESSAGES?", 1); }
int delete_received_action(int) { return pack_after_question("DELETE ALL RECEIVED MESSAGES?", 2); }
