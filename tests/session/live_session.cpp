// tests/session/live_session.cpp
#include "tests/session/live_session.h"

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/hooks.h"
#include "session/driver.h"
#include "session/line.h"
#include "store/import.h"

void live_session_reset() {
  clock_use_real();
  keyboard_reset();
  keyboard_set_headless(1);
  notify_reset();
  video_reset();
  app_reset();
  settings_load();
  host_line_install(nullptr);
  session_hooks_reset();
}

void live_session_automated(unsigned clock_scale, bool import) {
  clock_use_scaled(clock_scale);
  import_reset();
  app.session_kind = 0;
  app.captures_waiting = app.session_completed = 0;
  session_run();
  clock_use_real();
  if (import && app.session_completed && app.captures_waiting) captures_import();
}
