// tests/shell/shell_driver.cpp -- the offline shell started as the program
// starts it, for trying the screens by hand (in a terminal) or headless
// (ORVIK_HEADLESS=1 ORVIK_KEYS=file ORVIK_DUMP=file).  A session key only
// leaves a note on the status line: the driver runs no sessions.
#include "core/app.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/status.h"
#include "store/mailbox.h"
#include "store/sigs.h"

int main(int argc, char** argv) {
  current_sig = 0;
  settings_load();
  mailbox_startup();
  app.colour_set = int16_t(argc == 2 && argv[1][0] == '1' && argv[1][1] == 0);
  screen_setup();
  settings_validate();
  menu_tree_build();
  main_window_open();
  status_line_create();
  settings_picklists_create();
  status_area_refresh();
  if (first_run_state != 0) {
    settings_dialog(1);
    if (first_run_state != 0) shell_quit();
    settings_write_new();
    protocol_marks_reset();
  }
  for (;;) {
    free_memory_show();
    main_menu_run();
    if (settings_dirty) {
      status_show("Saving defaults....");
      settings_save();
    }
    if (app.session_requested) {
      app.session_requested = 0;
      status_show(" (a session would start here)");
    }
  }
}
