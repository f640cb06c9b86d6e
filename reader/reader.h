// reader/reader.h -- the forum and database reader.
//
// A SIG's forum file ("%s.FRM") or catalog ("%s.DBS") shown offline in two
// views: a directory of one line per message (catalog entry, or thread),
// and the text of one message at a time.  The file is read in blocks as
// large as free memory allows (platform/dos.h's budget, less a margin of
// 16000 bytes); up to 63 block starts are remembered so earlier blocks can
// be read again.  Marks are the status slot bytes of store/forums.h,
// written in place: reading, saving or deleting a message changes one byte
// of the file and never its length.
//
// The mode says what is collected; 100 added to a mode is its scan-all
// form, whose first block holds directory lines only.
#pragma once
#include <cstddef>

enum ReaderMode {
  kReadForum = 0,          // from the marker (offset SigDiskPtr), or by number (offset 1)
  kReadNewFiles = 1,       // catalog entries not yet read (offset 1)
  kFindTopic = 4,          // forum searches
  kFindDate = 6,
  kFindKeyword = 8,
  kFindTo = 10,
  kFindSubject = 11,
  kFindFrom = 12,
  kFindMine = 14,          // unread messages to the user
  kFindFileTopic = 5,      // catalog searches
  kFindFileDate = 7,
  kFindFileKeyword = 9,
  kFindAuthor = 13,
  kThreadSummary = 15,     // always scan-all
  kReverseScan = 16,
  kScanAll = 100,          // + kReadForum: the forum from the top; + 1: the catalog
};

constexpr int kReaderLineMax = 254;     // longer lines are cut for the screen
constexpr int kReaderMargin = 16000;    // free memory a block leaves
constexpr int kReaderBlocks = 63;       // block starts remembered
constexpr size_t kReaderWorkBuffer = 48 * 1024;
constexpr const char* kReaderText = "TMPTXT.$$$";

// The whole reader on `file` for the current SIG, titled `title`; a
// search looks for reader_search_text (shell/reader_items.h).  1 when no
// work buffer could be had (one bell); 0 otherwise, also when the file
// cannot be opened (a bell) or nothing is found.  On the way out the forum's marker
// (SigHighMsg, SigDiskPtr) and unread count (SigNewCount) are written
// back to the settings, and the exit action chosen is carried out.
int reader_run(const char* file, const char* title, int mode, long start);

// The members of a file group listed in `text_file` after its "Contents:"
// line, numbered 1, 2, 3 ...: each adds "1" (chosen) or "0" to `choice`
// (at most 232), all of them when `all`, else as the user answers
// "Download #%s? ".  Returns the number chosen plus 1.
int group_member_choice(const char* text_file, bool all, char* choice, size_t size);

void forum_reader_reset();   // state back to start (tests)
