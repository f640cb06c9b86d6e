// shell/menu_keys.cpp -- the key filter that makes the pull-downs one menu
// bar and lets the session keys work from any menu; the main bar's run; the
// orderly exit.
#include <cstdlib>

#include "core/app.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/presenter.h"
#include "shell/menus.h"

namespace {

struct FilterState {
  bool skip_until_enter = false;
  int (*hot_key)(int key) = nullptr;
};

FilterState fl;

void push_unwind(int key) {
  for (int i = 0; i < 4; i++) kit_push_key(kKeyEsc);
  if (key) kit_push_key(key);
}

int request_session(int kind, int stay) {
  app.session_requested = 1;
  app.session_kind = int16_t(kind);
  if (stay) app.stay_online = 1;
  return kMenuLeave;
}

bool pulldown_from_bar(int m) {
  int parent = menu_parent(m);
  return (menu_style(m) & kMenuPulldown) && parent >= 0 && (menu_style(parent) & kMenuBar);
}

}  // namespace

int menu_key_filter(int key) {
  if (fl.hot_key && fl.hot_key(key)) return 0;
  if (fl.skip_until_enter) {
    if (key == kKeyEnter) fl.skip_until_enter = false;
    return key;
  }
  int m = menu_running();
  bool sigs = m == shell_menus.sigs;
  if (pulldown_from_bar(m)) {
    switch (key) {
      case kKeyRight:
        kit_push_key(kKeyRight);
        if (!sigs) {
          kit_push_key(kKeyEnter);
          fl.skip_until_enter = true;
        }
        return kMenuLeave;
      case kKeyLeft:
        kit_push_key(kKeyLeft);
        kit_push_key(kKeyEnter);
        fl.skip_until_enter = true;
        return kMenuLeave;
      case 'Q': case 'q': case kKeyF10:
        shell_quit();
      case kKeyF1: case kKeyF2: case kKeyF5:
        push_unwind(key);
        return 0;
      case kKeyF3: case kKeyF4:
        if (!sigs) kit_push_key(kKeyEnter);
        return key;
      case kKeyF6: case kKeyF7: case kKeyF8: case kKeyF9:
        kit_beep();
        return 0;
      default:
        return key;
    }
  }
  if (menu_style(m) & kMenuBar) {
    switch (key) {
      case kKeyF1: return request_session(0, 0);
      case kKeyF2: return request_session(1, 1);
      case kKeyF4: return request_session(2, 1);
      case kKeyF5: return request_session(0, 1);
      case kKeyF10:
        if (m == shell_menus.main_bar) shell_quit();
        return key;
      default: return key;
    }
  }
  switch (key) {
    case kKeyF5:
      app.stay_online = 1;
      push_unwind(key);
      return 0;
    case kKeyF1: case kKeyF2:
      push_unwind(key);
      return 0;
    case kKeyF10:
      push_unwind(0);
      return 0;
    default:
      return key;
  }
}

void menu_filter_reset() { fl = FilterState{}; }

void menus_set_hot_key_handler(int (*handler)(int key)) { fl.hot_key = handler; }

void main_menu_run() {
  menu_set_hooks(menu_key_filter, menu_key_filter);
  menu_run(shell_menus.main_bar);
  if (app.session_requested) menu_set_hooks(nullptr, nullptr);
}

void shell_quit() {
  // Saves a changed record ("Saving defaults....") unless the first-time
  // set-up was abandoned, and says "Closing Files......".
  shutdown_files();
  presenter_dump_final();
  kit_close_all();
  presenter_flush();
  presenter_close();
  exit(0);
}
