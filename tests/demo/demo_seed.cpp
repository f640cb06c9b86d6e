// tests/demo/demo_seed.cpp -- prepares and inspects the orvik directory of
// the demo (scripts/demo.sh), through the program's own settings and mailbox
// code, so the files are laid out exactly as orvik itself writes them.
//
//   demo_seed settings PORT USER PASSWORD "REAL NAME"
//       ORVIK.CFG for the test service on 127.0.0.1:PORT (direct line, COM1,
//       19200 baud, the built-in modem's default dial prefix)
//   demo_seed settings PORT
//       the existing ORVIK.CFG dials the test service on 127.0.0.1:PORT;
//       nothing else in it changes
//   demo_seed mailbox
//       lists EMAIL.DAT: what went out, what came in, what is still queued
//
// Everything works in the current directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "platform/dos.h"
#include "store/mailbox.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: demo_seed settings PORT [USER PASSWORD \"REAL NAME\"]\n"
          "       demo_seed mailbox\n");
  return 2;
}

// The port as a whole number 1-65535, else 0.
int port_number(const char* text) {
  char* end = nullptr;
  long port = strtol(text, &end, 10);
  return *text && *end == 0 && port > 0 && port <= 65535 ? int(port) : 0;
}

// Without a user only the number to dial changes, in settings that exist.
int seed_settings(int port, const char* user, const char* password, const char* name) {
  if (!port) return usage();
  if (!user && !dos_exists("ORVIK.CFG")) {
    fprintf(stderr, "demo_seed: there is no ORVIK.CFG here to change\n");
    return 1;
  }
  settings_load();
  if (user) {
    snprintf(cfg->Username, sizeof cfg->Username, "%s", user);
    password_put(password);
    snprintf(cfg->RealName, sizeof cfg->RealName, "%s", name);
    snprintf(cfg->Access, sizeof cfg->Access, "Direct");
    snprintf(cfg->DialPfix, sizeof cfg->DialPfix, "%s", kDefaultDialPrefix);
    cfg->CommPort = 1;
    cfg->BaudRate = 19200;
  }
  snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", port);
  settings_save();
  return 0;
}

void show_row(const mail_record& r) {
  bool outgoing = r.state == kStateSent || r.state == kStateFailed || r.state == kStatePending;
  const char* what = !outgoing ? "received"
                     : r.state == kStateSent ? "sent"
                     : r.state == kStateFailed ? "failed" : "queued";
  const char* who = !outgoing ? r.from_id
                    : r.kind == kKindInternet && r.address[0] ? r.address : r.to_id;
  printf("  %-8s  %s %-16s %s", what, outgoing ? "to  " : "from", who, r.subject);
  if (r.kind == kKindFileMail && r.file_name[0]) {
    printf("  [file %s, %ld bytes]", r.file_name, dos_file_size(r.file_name));
  }
  printf("\n");
}

int show_mailbox() {
  if (!dos_exists(kEmailDat)) {
    printf("  no %s in this directory\n", kEmailDat);
    return 1;
  }
  mail_hooks_install(MailHooks{show_row, nullptr, nullptr});
  int rows = mail_list(kModeAll) + mail_list(kModeUnsent);
  if (rows == 0) printf("  the mailbox is empty\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "settings" && argc == 6)
    return seed_settings(port_number(argv[2]), argv[3], argv[4], argv[5]);
  if (cmd == "settings" && argc == 3) return seed_settings(port_number(argv[2]), nullptr, nullptr, nullptr);
  if (cmd == "mailbox" && argc == 2) return show_mailbox();
  return usage();
}
