// session/protocol.cpp -- the protocol words of the service's commands.
#include "session/protocol.h"

#include "transfer/transfer.h"

namespace {

// Indexed by the protocol code 0-5 (0 is XMODEM like 1).
const char* const kWorkspaceCommand[] = {"XD", "XD", "YD", "KD", "ZD", "YBD"};
constexpr int kCodes = sizeof kWorkspaceCommand / sizeof kWorkspaceCommand[0];
static_assert(kCodes == 6, "one word per protocol code 0-5");

}  // namespace

const char* protocol_workspace_command() {
  int code = transfer_protocol;
  return code >= 0 && code < kCodes ? kWorkspaceCommand[code] : "";
}
