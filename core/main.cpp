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
#include "reader/reader.h"
#include "session/hooks.h"
#include "shell/hot_keys.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/reader_items.h"
#include "shell/settings_dialog.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/plan.h"
#include "terminal/ftp_window.h"
#include "terminal/online.h"

namespace {

constexpr int kExitNoSession = 4;   // "exit": no session took place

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

[[noreturn]] void no_session_exit(const char* reason) {
  char text[300];
  snprintf(text, sizeof text, "orvik: no session: %s\n", reason);
  cleanup_fatal(kExitNoSession, text);
}

const char* line_failure_reason() {
  const char* reason = line_error();
  return reason[0] ? reason : "the serial port could not be opened";
}

// Finishes the captures whose import was cut off: before the menu, and
// before a new session could overwrite them.  0 when none waits any more.
int waiting_captures_finish() {
  if (!captures_waiting()) return 0;
  int rc = captures_finish();
  status_area_refresh();
  return rc;
}

// A session starts only when no capture still waits for its import.
bool session_may_start() {
  if (waiting_captures_finish() == 0) return true;
  status_show("No session: the last captures are not imported yet");
  if (!app.exit_after_session) status_hold();   // an unattended run says it on its way out
  return false;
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
  static const SessionHooks kHotKeys = {.hot_key = hot_key};
  session_hooks_install(&kHotKeys);
  menus_set_hot_key_handler(hot_key);
  reader_install(reader_run);
  program_init();

  app.colour_set = int16_t(cmdline_colour(argc, argv) == 1 ? 1 : 0);
  screen_setup();
  settings_validate();
  app.ftp_mode = int16_t(cmdline_ftp_first(argc, argv));
  ftp_menu_build();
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
  waiting_captures_finish();
  if (app.exit_after_session) kit_push_key(kKeyF1);

  const char* no_session = nullptr;   // why the last session did not take place
  do {
    free_memory_show();
    main_menu_run();
    save_if_dirty();
    if (app.session_requested) {
      no_session = nullptr;
      if (!session_may_start()) {
        no_session = "the captures of the last session are not imported yet";
      } else {
        status_line_hide();
        session_run();
        status_line_recreate();
        main_window_redraw();
        if (!session.port_open) {
          no_session = line_failure_reason();
          if (!app.exit_after_session) line_failure_show();
        }
        after_session();
      }
    }
    app.session_requested = 0;
  } while (!app.exit_after_session);

  save_if_dirty();
  kit_close_all();
  // An unattended run must be able to tell that no session took place.
  if (no_session) no_session_exit(no_session);
  return 0;
}
