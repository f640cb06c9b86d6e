// shell/sig_menu.h -- the SIG menu: the SIG item that opens it, the checks
// that come before its reader and composer items, the message markers and
// the download of a file by name.
#pragma once

#include <cstddef>
#include <cstdint>

const char* current_sig_name();
// A file of the current SIG: the first word of its name and the extension
// (".FRM", ".DBS", ".CMD").

// 0 when the current SIG's topic list is known; otherwise a beep, "You must
// login first to initialize the SIG topics." (held) and 1.
int sig_topic_check();

// Where a file downloaded under `name` goes: the name as typed when it has
// a directory or drive part or no download directory is set, else in the
// download directory.  1 when the result does not fit `size`.
int download_path(const char* name, char* out, size_t size);
// An existing file must be open to writing; a new one is made and removed
// again to prove it can be.
bool download_path_writable(const char* path);

// The prompts' box asking for a message number, the label at label_col of
// its middle line and the field at column 28, preset with `preset`.
// 1 for Esc; otherwise 0 with the number typed (0 for none).
int ask_message_number(const char* label, int label_col, int32_t preset, long* number);

// Menu actions.
int sig_item_action(int item);          // an item of the SIGS pull-down
int high_marker_action(int item);       // "RESET File Pointer (Disk)"
int explicit_download_action(int item);
