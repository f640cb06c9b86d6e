// tests/tasks/fuzz_command_file.cpp -- fuzz target for the user's command
// files: the input is the file.  A host on the serial line answers every
// line with a prompt (and the FTP gateway's prompt once asked for it), on
// the manual clock; its transfers find nobody on the other side.  Odd first bytes read the file as a carbon-copy list.  The reading
// must end, leave the line buffer empty, and record in FTP.TMP only names
// the gateway may be given; nothing is written outside the directory.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/pc.h"
#include "serial/com.h"
#include "serial/timer.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/command_file.h"
#include "tasks/ftp.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/tasks/fuzz_ftp_list.h"
#include "transfer/transfer.h"

namespace {

// The host: each line the program ends with a CR is answered with a
// prompt; the gateway's logon and "/" with the gateway's.
struct Host {
  size_t heard = 0;   // bytes of from_uart looked at
  std::string line;   // what the program typed since its last CR
};
Host h;

void answer(LinePeer* p) {
  if (p->from_uart.size() == h.heard) {
    clock_advance(55);
    return;
  }
  for (; h.heard < p->from_uart.size(); h.heard++) {
    char c = p->from_uart[h.heard];
    if (c != '\r') {
      if (h.line.size() < 300) h.line += c;
      continue;
    }
    bool gateway = h.line.find("GO INTERNET FTP") != std::string::npos || h.line == "/";
    if (p->to_uart.size() < (1u << 20)) p->to_uart += gateway ? "Password:\r\nFTP> " : "WS> you Ok\r\nMAIN> ";
    h.line.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clock_use_manual(1000);
  keyboard_reset();
  keyboard_set_headless(1);
  notify_reset();
  app_reset();
  if (!cfg) settings_load();
  interp_reset();
  reader_reset();
  session_reset();
  transfer_reset();
  ftp_gateway_reset();
  interp.automation_active = 3;
  reader.capture_limit = 1 << 30;
  h = Host{};
  com_reset();
  timer_reset();
  pc_reset();
  line_reset();
  LinePeer* peer = line_bind_peer(1);
  peer->on_drained = answer;
  fuzz_check(com_install(0, 8192, 4096) == 1);
  com_set_line(115200, 8, 0, 1);
  host_line_install(line_ops_com());
  transfer_protocol = size > 1 ? data[1] % 6 : 4;
  remove("FTP.TMP");
  const char* name = size > 0 && (data[0] & 1) ? "M1.CC" : "JOB.CMD";
  FILE* f = fopen(name, "wb");
  fuzz_check(f != nullptr);
  fwrite(data, 1, size, f);
  fclose(f);
  int cancelled = command_file_run(name);
  fuzz_check(cancelled == 0 || cancelled == 1);
  fuzz_check(words.count == 0);
  fuzz_ftp_list_check();
  // Whatever came down stays in this directory.
  for (const auto& entry : std::filesystem::directory_iterator(".")) fuzz_check(!entry.is_directory());
  host_line_install(nullptr);
  com_close_all();
  return 0;
}
