// store/forums.h -- the SIGs' forum files and catalogs, and the import of
// the forum, topic-list and catalog captures into them.
//
// Each SIG has its own files, named after the first word of its name:
//   "%s.FRM"  forum file: every forum message fetched so far
//   "%s.DBS"  catalog: the file descriptions fetched so far, newest first
//   "%s.DMP"  work file of a catalog import
//   "%s.TMP"  forum capture, "%s.TPC" topic-list capture, "%s.DB" catalog
//             capture, written during a session
// Lines end with CR LF.  A line whose only word is "-*-" ends a message or
// entry.  The line that opens one (the first line of the file and the line
// after each separator) is its status slot: the import writes it empty, the
// reader overwrites its first byte with the message's state.
//
// An import either stores a capture whole or leaves the store as it was:
// IMPORT.MRK names the capture being imported and the length the forum
// file had before it, so a run cut off anywhere is undone and done again
// by the next, and no message is stored twice.  A forum message whose
// number the forum file holds already (read again after a cut-off listing)
// is passed over.  A capture is removed only once what it brought is on
// the disk.
#pragma once
#include <cstddef>
#include <cstdio>

// Status slot bytes.
enum SlotState : unsigned char {
  kSlotSaved = 1,     // kept by a zap
  kSlotRead = 2,
  kSlotDeleted = 4,   // dropped by purge and zap
};

constexpr const char* kPurgeWork = "TMP$$$.$$$";
constexpr long kDiskReserve = 6000;   // bytes a file operation leaves free

// "%s.ext" for a SIG: the first word of its name, a full stop, the
// extension.  1 when the name gives no safe file name (empty, a path, a
// control character, one of the program's own files such as "mail.tmp");
// out is then empty.
int sig_file_name(int sig, const char* extension, char* out, size_t size);
// 1 when a SIG name (at most `size` bytes) gives no safe file name: an
// empty first word, one that begins with a dot or holds a slash or "..", a control
// character anywhere, or a first word whose capture would be one of the
// program's own work files ("MAIL" would make mail.tmp).
int sig_name_refused(const char* name, size_t size);

// Writes one state byte (2, 1 or 4) at a slot's offset of a forum file or
// catalog open for reading and updating, and flushes it: the file keeps
// its length whenever the program stops.  2 bells when it fails; 0 written.
int status_slot_write(FILE* f, long offset, int byte);
// Rewrites a forum file or catalog without the messages marked deleted
// (mode 0, purge) or without the deleted and the read ones (mode 1, zap).
// The copy replaces the file only once it is whole on the disk.  0 done.
int forum_purge(const char* path, int mode);
// Asks "Really erase EVERYTHING?"; yes removes the file and the current
// SIG's count of unread messages.  0 erased.
int forum_erase(const char* path);

// 0 when the disk holds the sizes of both files (a missing one counts 0)
// and 6000 bytes more; otherwise one bell and 1.
int disk_room_for(const char* path, const char* second);

// The reference date of a catalog import: "DD-MON-YYYY HH:MM" (or a date
// alone); empty or unreadable text leaves no reference.
void reference_date_set(const char* text);
// 1 when the date and time words are not newer than the reference.
int date_is_not_newer(const char* date_word, const char* time_word);

// The steps of the import, for the current SIG.  0 done (nothing to
// import counts as done); 1 a failure, the store as it was.
int forum_capture_append(int sig, const char* capture, bool user_file);
int topic_list_load(int sig, const char* capture, bool user_file);
int catalog_capture_add(int sig, const char* capture, bool user_file);

// Every SIG's captures after an automated session, as the session left
// them flagged in import_flags.
void sig_captures_load();
// The import menu's forum and catalog imports of a file the user names,
// for the current SIG.  1 when the file is missing or the import stopped.
int forum_file_load(const char* path);
int catalog_file_load(const char* path);

// Rows of the waiting-captures table: a SIG's forum or catalog capture
// still there (cut off, or kept for want of room) waits for its import.
int sig_forums_waiting();
int sig_forums_finish();
int sig_catalogs_waiting();
int sig_catalogs_finish();
