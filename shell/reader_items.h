// shell/reader_items.h -- the SIG menu's reading, search and thread items:
// what they check and prepare before the forum and database reader runs.
//
// The reader (reader/) lies beside the shell and calls into it (the
// composer, the dialogs, the status line); the shell reaches the reader
// only through the entry that the program installs at start-up, so the
// shell's library needs nothing of the reader's.  Without one (the shell's
// own tests) the reader's page opens and closes again.
#pragma once
#include <cstddef>

using ReaderEntry = int (*)(const char* file, const char* title, int mode, long start);
void reader_install(ReaderEntry entry);

// The text a search looks for, prepared by the menu before the reader
// opens: the words typed (upper case for the keyword, subject and name
// searches), the chosen topic, or the date word of a date search.
extern char reader_search_text[80];

// A date typed MM/DD/YY as a date word "D-MON-YYYY" (years 51-99 in the
// 1900s, 00-50 in the 2000s; "00/00/00" gives day 0, no date at all).
// 1 refused: a month above 12 or a day above 31.
int search_date_convert(const char* typed, char* out, size_t size);

// Menu actions.
int read_marker_action(int item);       // "READ From Last Marker"
int my_new_messages_action(int item);   // "GIMME My NEW Messages"
int scan_forum_action(int item);        // "SCAN All Forum Messages"
int reverse_scan_action(int item);
int thread_summary_action(int item);
int jump_action(int item);              // "JUMP to..."
int forum_search_action(int item);      // an item of the Forum search submenu
int browse_database_action(int item);
int new_files_action(int item);         // "NEW File Scan"
int database_search_action(int item);   // an item of the Database search submenu
