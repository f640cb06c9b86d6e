// session/protocol.h -- the words that tell the service which transfer
// protocol to use, by the current protocol code (transfer_protocol).
#pragma once
#include <cstddef>

// The SUBMIT form's protocol choice ("XM", "YM", "K", "Z", "YB"); "" above 5.
const char* protocol_choice_word();
// The download of file `number` of a database entry at "ACTION>" ("Z 2"
// and the like) into out; "" above 5.
void protocol_download_command(int number, char* out, size_t size);
// The workspace download command ("XD", "YD", "KD", "ZD", "YBD"); "" above 5.
const char* protocol_workspace_command();
