// store/import_mark.h -- how far an import of a capture got.
//
// IMPORT.MRK holds two pairs of slots of one ImportMark each: the first pair
// for the captures of the SIGs and the files the user imports, the second
// for the session's mail capture alone, so that what came after it never
// hides whether it is all in.  Every save goes to the other slot of its
// pair with a higher sequence number and a checksum, so a save cut off
// halfway leaves the previous one readable.
//
// A mark names the capture (name, size, modification time and a hash of its
// first bytes) and the point up to which its messages are in the mailbox,
// with the length EMAIL.TXT had there: text beyond it belongs to a message
// that was never committed and is cut off before the import goes on.
// Before a message's record is appended (and before its download is renamed)
// the mark also tells which record number and text offset that record gets,
// the save file it takes, and where the import goes on after it; a later run
// finds out from the mailbox whether that append happened.
#pragma once
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
struct ImportPoint {
  int64_t offset;       // input offset where reading goes on
  int64_t text_end;     // the length of EMAIL.TXT at this point
  int32_t downloads;    // downloads taken so far
  char date_word[32];   // the date word carried over to the next message
};

struct ImportMark {
  uint32_t magic;
  uint32_t sequence;
  char capture[64];
  int64_t size;
  int64_t mtime;
  uint32_t head_hash;
  int16_t complete;          // the whole capture is in
  ImportPoint done;          // messages before this point are stored
  int16_t next_number;       // 0, or the record the message being stored gets
  int32_t next_text_offset;  // that record's text_offset
  ImportPoint next;          // the point after that message
  char next_file[128];       // its save file, when it takes a download
  uint32_t check;
};
#pragma pack(pop)

// An import that stores a capture whole or not at all marks where its
// output stood before it began (done.text_end).  A capture marked before and
// not complete was cut off: the caller cuts its output back to that length
// and imports it again.  A capture not seen before is registered at once.
// A forum capture's mark also keeps the SIG's unread count before the
// import (done.downloads) and the messages it added (next.downloads).
enum MarkStart { kMarkFresh, kMarkResume, kMarkAllIn, kMarkFailed };
MarkStart import_mark_start(ImportMark* m, const char* capture, FILE* in, long output_length);
int import_mark_complete(ImportMark* m);   // 0: the mark says the capture is all in

// Fills the capture identity of an open input file.
void import_mark_identify(ImportMark* m, const char* name, FILE* in);
bool import_mark_same_capture(const ImportMark& a, const ImportMark& b);
// The last mark of the pair that `capture`'s marks go to: 0 a valid mark was
// read, 1 none (no file, or every slot of the pair torn or empty), 2 for the
// mail capture only: the file is of an earlier layout whose one pair named
// another capture, so nothing is known of the mail capture.
int import_mark_load(ImportMark* m, const char* capture);
int import_mark_save(ImportMark* m);        // raises the sequence; 0 written
