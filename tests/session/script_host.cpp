// tests/session/script_host.cpp
#include "tests/session/script_host.h"

#include "vt/vt.h"

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "vt/vt.h"

ScriptHost* host = nullptr;

namespace {

int rx_ready() { return host->rx_pos < host->rx.size(); }
int get() { return rx_ready() ? static_cast<unsigned char>(host->rx[host->rx_pos++]) : -1; }

void put(int byte) {
  host->sent += static_cast<char>(byte);
  for (ScriptHost::Rule& r : host->rules) {
    if (r.fired || host->sent.size() < r.when.size()) continue;
    if (host->sent.compare(host->sent.size() - r.when.size(), r.when.size(), r.when) == 0) {
      r.fired = true;
      host->rx += r.reply;
    }
  }
}

int carrier() { return host->carrier; }
void flush_rx() { host->rx_pos = host->rx.size(); }
void flush_tx() {}
void hangup() {
  host->hangups++;
  host->carrier = 0;
}

const HostLine kScripted = {rx_ready, get, put, carrier, flush_rx, flush_tx, hangup};

}  // namespace

void SessionFixture::SetUp() {
  ScratchDir::SetUp();
  clock_use_manual(1000);
  keyboard_reset();
  keyboard_set_headless(1);
  notify_reset();
  app_reset();
  settings_load();
  interp_reset();
  reader_reset();
  session_reset();
  session_hooks_reset();
  plan_reset();
  vt_state = VtState{};
  vt_output = VtOutput{};
  host = &script;
  host_line_install(&kScripted);
  interp.automation_active = 3;
  reader.capture_limit = 1 << 30;
}

void SessionFixture::TearDown() {
  session_capture_close();
  capture_close();
  host_line_install(nullptr);
  host = nullptr;
  clock_use_real();
  ScratchDir::TearDown();
}

std::string SessionFixture::session_text() { return notify_session_text(); }
