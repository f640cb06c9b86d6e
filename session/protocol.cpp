// session/protocol.cpp -- the protocol words of the service's commands.
#include "session/protocol.h"

#include <cstdio>

#include "transfer/transfer.h"

namespace {

struct Words {
  const char* choice;      // the SUBMIT form's "cho"
  const char* download;    // at "ACTION>", with the file's number
  const char* workspace;   // at "WS>"
};

// Indexed by the protocol code 0-5 (0 is XMODEM like 1).
const Words kWords[] = {
    {"XM", "XM %d", "XD"}, {"XM", "XM %d", "XD"}, {"YM", "YM %d", "YD"},
    {"K", "K %d", "KD"},   {"Z", "Z %d", "ZD"},   {"YB", "YB %d", "YBD"},
};
constexpr int kCodes = sizeof kWords / sizeof kWords[0];
static_assert(kCodes == 6, "one set of words per protocol code 0-5");

const Words* words_now() {
  int code = transfer_protocol;
  return code >= 0 && code < kCodes ? &kWords[code] : nullptr;
}

}  // namespace

const char* protocol_choice_word() {
  const Words* w = words_now();
  return w ? w->choice : "";
}

void protocol_download_command(int number, char* out, size_t size) {
  const Words* w = words_now();
  if (w) {
    snprintf(out, size, w->download, number);
  } else if (size > 0) {
    out[0] = '\0';
  }
}

const char* protocol_workspace_command() {
  const Words* w = words_now();
  return w ? w->workspace : "";
}
