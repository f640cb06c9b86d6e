// store/import.h -- the import of captured mail into the mailbox.
//
// After an automated session the mail capture "mail.tmp" is cut into
// messages: each text is appended to EMAIL.TXT with "\r\n-*-\r\n" after it
// and gets an unread record in EMAIL.DAT.  Files downloaded for mail
// ("TMP%d.BIN", in the order the mail was read) become save files
// "SAV0%03d.BIN"; FAX pages converted by the outside program PIP become
// "SAV0%03d.%03d".  The same import reads a file the user names.
//
// Running an import again over the same capture stores nothing twice: a
// small side file (IMPORT.MRK) remembers which capture was imported up to
// where, and which record the message being committed was to get.  A file
// operation that fails stops the import with bells and the reason on the
// status line: the messages stored so far stay whole, EMAIL.TXT keeps no
// text of the one that was not, and the next run goes on from there.
#pragma once
#include <cstdint>

#include "core/settings.h"

// Left for the import by the session driver and the task scripts.
struct ImportFlags {
  int16_t mail_expected;   // the session read mail: "mail.tmp" must exist
  int16_t disk_full;       // the session ran out of disk space
  int16_t mail_unfinished; // the import of "mail.tmp" stopped in this run
  int16_t sig_forum_captured[kMaxSigs];   // per SIG: "%s.TMP" holds a forum read
  int16_t sig_db_captured[kMaxSigs];      // per SIG: "%s.DB" holds catalog listings
};
extern ImportFlags import_flags;

extern int save_number;    // the highest save file number in use

constexpr const char* kMailCapture = "mail.tmp";
constexpr const char* kImportMark = "IMPORT.MRK";

void captures_import();               // after an automated session

// Captures whose import was cut off (the program stopped, a write failed)
// wait until it has run to the end.  They are finished before the menu
// comes up and before anything could overwrite them: a new session, the
// import of a file the user names.
int captures_waiting();               // 1 when a capture waits for its import
int captures_finish();                // imports them; 0 when none waits any more
int mail_capture_waiting();           // the rows of "mail.tmp" in that table
int mail_capture_finish();
int mail_file_load(const char* path); // a file the user names; 1 missing or stopped
void save_number_init();              // from the existing "SAV0*.BIN" files
void print_session_log();             // when AutoPrint is 1: prints session.tmp
void import_reset();                  // flags and save number back to 0 (tests)
