// session/protocol.h -- the words that tell the service which transfer
// protocol to use, by the current protocol code (transfer_protocol).
#pragma once

// The workspace download command ("XD", "YD", "KD", "ZD", "YBD"); "" above 5.
const char* protocol_workspace_command();
