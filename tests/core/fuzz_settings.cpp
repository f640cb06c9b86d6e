// tests/core/fuzz_settings.cpp -- fuzz target for ORVIK.CFG: the input is
// the file, of any length and content.  It is loaded as at start-up and
// put to work where its text fields are read (the stored protocol, the
// password, the session's parameters, the main window's title and status
// area); saved again, it must read back as the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "session/driver.h"
#include "shell/mainwin.h"
#include "store/mailbox.h"
#include "tests/support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_clear_folder();
  FILE* f = fopen("ORVIK.CFG", "wb");
  fuzz_check(f != nullptr);
  fwrite(data, 1, size, f);
  fclose(f);
  app_reset();
  notify_reset();
  settings_load();
  settings_validate();
  char password[16];
  password_get(password);
  fuzz_check(strlen(password) < 13);
  session_reset();
  session_parameters();
  video_reset();
  win_reset();
  main_window_reset();
  mailbox.unread_count = data[0 % (size ? size : 1)] & 3;
  main_window_open();
  status_area_refresh();
  Settings before;
  memcpy(&before, cfg, sizeof before);
  settings_save();
  settings_load();
  fuzz_check(memcmp(&before, cfg, sizeof before) == 0);
  return 0;
}
