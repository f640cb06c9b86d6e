// transfer/transfer.cpp -- the front end: protocol table, transfer_run and
// its batch loops, uploads and downloads.
#include "transfer/transfer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "serial/com.h"
#include "transfer/received.h"
#include "transfer/xmodem.h"
#include "transfer/zmodem.h"

int16_t transfer_protocol = 0;
ZmodemChoice transfer_zmodem = kSessionZmodem;
char transfer_file[128];
char transfer_request[128];

namespace {

enum class Engine { xmodem, zmodem };

struct Protocol {
  Engine engine;
  TransferOptions options;   // name exchange, long blocks, streaming, numbered, window, batch
};

// Indexed by protocol code; any other code runs as code 2.
constexpr Protocol kProtocols[] = {
    {Engine::xmodem, {0, 0, 0, 0, 4, 0}},   // 0 XMODEM checksum
    {Engine::xmodem, {0, 0, 0, 0, 4, 0}},   // 1 XMODEM CRC
    {Engine::xmodem, {0, 1, 0, 0, 4, 0}},   // 2 XMODEM-1K
    {Engine::xmodem, {0, 1, 0, 0, 4, 0}},   // 3 Kermit: the XMODEM-1K engine
    {Engine::zmodem, {0, 1, 0, 0, 4, 0}},   // 4 ZMODEM
    {Engine::xmodem, {0, 1, 0, 0, 0, 1}},   // 5 YMODEM batch
};
static_assert(sizeof kProtocols / sizeof kProtocols[0] == 6);

constexpr int kZmodem = 4, kYmodemBatch = 5, kXmodem1k = 2;

struct FrontEnd {
  TransferHooks hooks;
  int download_dir;
  char dir[kDosPath];   // instead of FilePath
};

FrontEnd fe;

int code() { return transfer_protocol >= 0 && transfer_protocol <= 5 ? transfer_protocol : kXmodem1k; }

// Receiving, the engine asks the sender to escape every control character.
// Sending, it escapes them only when the receiver asks: a stream in which a
// quarter of the bytes are escape pairs gives a noisy line many more ways to
// break an escape, and common receivers give up on those.
void set_zmodem_options(bool sending) {
  ZmodemState* z = zmodem_options_get();
  z->conversion = 3;
  z->management = sending ? 1 : 2;
  z->skip_if_absent = 0;
  z->window = sending ? transfer_zmodem.send_window : int16_t(0);
  z->escape_ctl = sending ? int16_t(0) : transfer_zmodem.receive_escape;
}

// The batch totals that a sender announces for the files from `first` on.
void announce(const char* const* names, int count, int first) {
  uint32_t bytes = 0;
  for (int i = first; i < count; i++) {
    long n = dos_file_size(names[i]);
    if (n > 0) bytes += uint32_t(n);
  }
  if (count > 1) batch_totals_set(com_get_port(), uint16_t(count - first), bytes);
}

int receive_files() {
  if (code() == kZmodem) {
    set_zmodem_options(false);
    transfer_file[0] = 0;
    bool any = false;
    while (zmodem_receive(transfer_file, transfer_progress)) any = true;
    return any ? 0 : 1;
  }
  if (code() == kYmodemBatch) transfer_file[0] = 0;
  bool any = false;
  while (xmodem_receive(transfer_file, transfer_progress)) {
    any = true;
    if (code() != kYmodemBatch) break;
    transfer_file[0] = 0;
  }
  return any ? 0 : 1;
}

// The name the caller asked for, when it names a file: ZMODEM and YMODEM
// batch take their names from the sender, and one of those that cannot be
// used is stored under the caller's name instead (transfer/received.h).
int receive() {
  size_t n = strlen(transfer_file);
  bool dir = n == 0 || transfer_file[n - 1] == '/' || transfer_file[n - 1] == '\\' ||
             transfer_file[n - 1] == ':' || dos_is_directory(transfer_file);
  const char* base = transfer_file;
  for (const char* p = transfer_file; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  received_prefer(dir ? "" : base);
  int result = receive_files();
  received_prefer("");
  return result;
}

void change_dir(const char* dir) {
  if (chdir(dir) != 0) notify_sessionf("\nCannot change to %s\n", dir);
}

}  // namespace

void transfer_install_hooks(const TransferHooks* hooks) {
  fe.hooks = hooks ? *hooks : TransferHooks{};
}

TransferHooks transfer_hooks() { return fe.hooks; }

void transfer_use_download_dir(int on) { fe.download_dir = on; }

void transfer_download_dir_set(const char* dir) { snprintf(fe.dir, sizeof fe.dir, "%s", dir ? dir : ""); }

void transfer_reset() {
  fe = FrontEnd{};
  received_reset();
  transfer_protocol = 0;
  transfer_zmodem = kSessionZmodem;
  transfer_file[0] = 0;
  transfer_request[0] = 0;
}

int transfer_send_files(const char* const* names, int count) {
  *transfer_options_get() = kProtocols[code()].options;
  bool sent = false;
  if (code() == kZmodem) {
    set_zmodem_options(true);
    for (int i = 0; i < count; i++) {
      snprintf(transfer_file, sizeof transfer_file, "%s", names[i]);
      announce(names, count, i);
      sent = zmodem_send(transfer_file, 0, transfer_progress) != 0;
      if (!sent) break;
    }
    if (sent) zmodem_send("", -1, transfer_progress);
    return sent ? 0 : 1;
  }
  for (int i = 0; i < count; i++) {
    snprintf(transfer_file, sizeof transfer_file, "%s", names[i]);
    if (count > 1) {
      announce(names, count, i);
    } else if (code() == kXmodem1k || code() == kYmodemBatch) {
      long n = dos_file_size(transfer_file);
      BatchTotals t = batch_totals_get(com_get_port());
      batch_totals_set(com_get_port(), t.files_left, uint32_t(n < 0 ? 0 : n) + 1024);
    }
    sent = xmodem_send(transfer_file, transfer_progress) == 1;
    if (!sent) break;
  }
  if (sent && code() != kXmodem1k && transfer_options_get()->batch_kind == 1)
    xmodem_send("", transfer_progress);
  return sent ? 0 : 1;
}

int transfer_run(int direction) {
  snprintf(transfer_file, sizeof transfer_file, "%s", transfer_request);
  if (direction == 1) {
    char name[128];
    snprintf(name, sizeof name, "%s", transfer_file);
    const char* names[] = {name};
    return transfer_send_files(names, 1);
  }
  *transfer_options_get() = kProtocols[code()].options;
  return receive();
}

void protocol_from_choice(int choice) {
  static constexpr int16_t kCodes[] = {0, 1, 2, 5, 3, 4};   // choices 1-6
  if (choice >= 1 && choice <= 6) {
    transfer_protocol = kCodes[choice - 1];
  } else if (choice != 7) {
    notify_beep(1);
  }
}

int transfer_upload() {
  notify_session("\n[Press ESC if you need to cancel.]\n");
  int c = code();
  if ((c == 0 || c == 1 || c == kZmodem || c == kYmodemBatch) && fe.hooks.host_output)
    while (com_rx_ready()) fe.hooks.host_output();
  return transfer_run(1);
}

int transfer_download() {
  notify_session("\n[Press ESC if you need to cancel.]\n");
  int c = transfer_protocol;
  const char* dir = fe.dir[0] ? fe.dir : cfg ? cfg->FilePath : "";
  char home[kDosPath] = "";
  bool moved = (c == 3 || c == 4 || c == 5) && fe.download_dir && strlen(dir) > 1 &&
               getcwd(home, sizeof home) != nullptr;
  if (moved) change_dir(dir);
  int result = transfer_run(0);
  if (moved) change_dir(home);
  return result;
}

void transfer_ascii_download() {
  if (!fe.hooks.capture_on) return;
  char name[80] = "";
  int was_on = fe.hooks.capture_on(name, sizeof name);
  notify_sessionf(was_on ? "\r%s is already capturing session.\n" : "\r%s is now capturing session.\n",
                  name);
}
