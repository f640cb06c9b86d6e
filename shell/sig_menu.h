// shell/sig_menu.h -- the SIG menu: the SIG item that opens it, the checks
// that come before its reader and composer items, the message markers and
// the download of a file by name.
#pragma once

#include <cstddef>

const char* current_sig_name();
// A file of the current SIG: the first word of its name and the extension
// (".FRM", ".DBS", ".CMD").

// 0 when the current SIG's topic list is known; otherwise a beep, "You must
// login first to initialize the SIG topics." (held) and 1.
int sig_topic_check();

// Menu actions.
int sig_item_action(int item);          // an item of the SIGS pull-down
int forum_reader_action(int item);
int database_reader_action(int item);
int jump_action(int item);
int high_marker_action(int item);       // "RESET File Pointer (Disk)"
int explicit_download_action(int item);
