// tests/session/live_session.cpp
#include "tests/session/live_session.h"

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/hooks.h"
#include "session/line.h"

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
