// tests/terminal/fuzz_ftp_window.cpp -- fuzz target for the FTP window: the
// input is a few keys and then what the host sends.  The first byte says
// how many keys (0-7) follow, one byte each, picked from the window's keys;
// the rest is the host's output, all waiting when the window opens.  Once
// the keys are used up the window takes what is left and is left with F9
// (Esc in a menu).  The window must end, the gateway's menus stay as they
// were built, and FTP.TMP hold only names the gateway may be given.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/ftp.h"
#include "terminal/ftp_window.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/tasks/fuzz_ftp_list.h"

namespace {

struct Host {
  const uint8_t* data;
  size_t size, pos;
  size_t sent;
};
Host h;

int rx_ready() { return h.pos < h.size; }
int get() { return rx_ready() ? h.data[h.pos++] : -1; }
void put(int) { h.sent++; }
int carrier() { return 1; }
void flush_rx() { h.pos = h.size; }
void nothing() {}

const HostLine kHost = {rx_ready, get, put, carrier, flush_rx, nothing, nothing};

constexpr int kKeys[] = {kKeyEnter, kKeyUp,  kKeyDown, kKeyHome, kKeyEnd, kKeyPgUp, kKeyF1,
                         kKeyF2,    kKeyF3,  kKeyF4,   kKeyF5,   kKeyF6,  kKeyF7,   kKeyF8,
                         kKeyF10,   kKeyEsc, 'x',      8,        3,       26,       256 + 0x53};

uint16_t keys_ended() {
  if (menu_running() >= 0) return keyboard_word(kKeyEsc);
  for (int i = 0; i < 1000 && rx_ready(); i++) {
    if (IdleHook idle = kit_idle_hook()) idle();
  }
  return keyboard_word(kKeyF9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clock_use_manual(1000);
  keyboard_reset();
  keyboard_set_headless(1);
  keyboard_set_end_handler(keys_ended);
  kit_keys_reset();
  notify_reset();
  notify_prompt_answers_set("a.b.c\npub\n../x\nreadme.txt\nb\nc");
  app_reset();
  if (!cfg) settings_load();
  interp_reset();
  reader_reset();
  session_reset();
  session.manual_mode = 1;
  interp.automation_active = 3;
  video_reset();
  ftp_menu_build();
  ftp_gateway_reset();
  remove("FTP.TMP");
  size_t keys = size > 0 ? data[0] % 8 : 0;
  size_t at = 1;
  for (size_t i = 0; i < keys && at < size; i++, at++) kit_push_key(kKeys[data[at] % (sizeof kKeys / sizeof kKeys[0])]);
  h = Host{data, size, at < size ? at : size, 0};
  host_line_install(&kHost);
  fuzz_check(ftp_run(1) == 0);
  fuzz_check(ftp_state == 1);
  fuzz_ftp_list_check();
  host_line_install(nullptr);
  return 0;
}
