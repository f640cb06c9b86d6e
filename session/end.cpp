// session/end.cpp -- the end of a session: captures closed, the follow-up
// flags for the main loop, the session log line.
#include <string.h>

#include "core/app.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "store/import.h"

void session_end() {
  session_capture_close();
  capture_close();
  host_secret_clear();
  explicit_bzero(session.session_password, sizeof session.session_password);
  if (app.session_kind == 1 || app.session_kind == 2) {
    app.captures_waiting = 0;
    app.session_completed = 0;
  }
  if (app.captures_waiting) app.session_completed = 1;
  import_flags.disk_full = reader.write_error;
  memcpy(import_flags.sig_forum_captured, reader.sig_forum_captured, sizeof import_flags.sig_forum_captured);
  memcpy(import_flags.sig_db_captured, reader.sig_db_captured, sizeof import_flags.sig_db_captured);
  interp.automation_active = 0;
  app.session_kind = 0;
  session.manual_mode = 0;
  if (reader.logoff_position > 0) session_log_append();
}
