// core/main.cpp -- the program's spine: start-up, the command line, the first
// run, the main loop and the way out.
#include <cstdio>

#include "core/app.h"
#include "core/cmdline.h"
#include "core/notify.h"
#include "core/settings.h"
#include "kit/kit.h"
#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "session/driver.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/plan.h"
#include "terminal/online.h"

namespace {

constexpr int kExitNoLine = 4;   // "exit": the serial port could not be opened

// Everything that happens before the command line is read.
void program_init() {
  clock_setup();
  current_sig = 0;
  save_number_init();
  settings_load();
  mailbox_startup();
  app.session_kind = 0;
}

// The settings dialog of a first start; leaving it without accepting ends
// the program.
void first_run() {
  int was_state = first_run_state;
  settings_dialog(1);
  if (first_run_state != 0) shell_quit();
  if (cfg->Courtesy[0] != 0 || was_state == 2) {
    settings_save();
    settings_dirty = 1;
  } else {
    settings_write_new();
  }
  protocol_marks_reset();
}

// After a session: import what it captured, print when asked.
void after_session() {
  if (app.session_completed) {
    app.session_completed = 0;
    if (app.captures_waiting) {
      app.captures_waiting = 0;
      captures_import();
      status_area_refresh();
    }
  }
  print_session_log();
}

// The serial port could not be opened, so no session took place: the
// reason stays on the status line until a key is pressed.
void line_failure_show() {
  const char* reason = line_error();
  status_show(reason[0] ? reason : "The serial port could not be opened.");
  status_hold();
}

[[noreturn]] void line_failure_exit() {
  char text[300];
  const char* reason = line_error();
  snprintf(text, sizeof text, "orvik: no session: %s\n", reason[0] ? reason : "the serial port could not be opened");
  cleanup_fatal(kExitNoLine, text);
}

void save_if_dirty() {
  if (!settings_dirty) return;
  status_show("Saving defaults....");
  settings_save();
}

}  // namespace

int main(int argc, char** argv) {
  int info = cmdline_info(argc, argv);
  if (info >= 0) return info;
  tasks_install();
  online_install();
  program_init();

  app.colour_set = int16_t(cmdline_colour(argc, argv) == 1 ? 1 : 0);
  screen_setup();
  settings_validate();
  app.ftp_mode = int16_t(cmdline_ftp_first(argc, argv));
  if (!app.ftp_mode) {
    menu_tree_build();
    main_window_open();
    status_line_create();
    settings_picklists_create();
    sig_pickers_create();
  } else if (first_run_state == 1) {
    settings_write_new();
    snprintf(cfg->Username, sizeof cfg->Username, "FTP");
  }
  cmdline_options(argc, argv);
  if (!app.ftp_mode) status_area_refresh();

  if (app.ftp_mode) {
    settings_dirty = 1;
    modem_window();
    settings_save();
    kit_close_all();
    return 0;
  }
  if (first_run_state != 0) first_run();
  if (app.exit_after_session) kit_push_key(kKeyF1);

  bool no_line = false;   // the last session could not open the serial port
  do {
    free_memory_show();
    main_menu_run();
    save_if_dirty();
    if (app.session_requested) {
      app.session_requested = 0;
      status_line_hide();
      session_run();
      status_line_recreate();
      main_window_redraw();
      no_line = !session.port_open;
      if (no_line && !app.exit_after_session) line_failure_show();
      after_session();
    }
  } while (!app.exit_after_session);

  save_if_dirty();
  kit_close_all();
  // An unattended run must be able to tell that no session took place.
  if (no_line) line_failure_exit();
  return 0;
}
