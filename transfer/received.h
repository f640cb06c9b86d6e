// transfer/received.h -- where a received file goes: the name it is stored
// under, the file opened for it, and the record of partial downloads.
//
// The engines ask here for every file the remote sends.  A name is never
// used as offered when it is one of the program's own files (store/owned.h),
// when nothing usable is left of it (kNoName, transfer/fileinfo.h), or when
// something other than a plain file has it in the directory (a symbolic
// link is never followed); nor, when the caller keeps present files out of
// the way, when a file of that name is there already.  Such a file is stored
// under another name instead and a progress line says so: the caller's own
// name for it when it gave one (received_prefer; a plain file there under
// that name is replaced, as a target the caller names is), else the offered
// name with "~1", "~2" ... at the end of its stem, whichever is free first.
//
// A partial download is one that this program began and did not finish: the
// receive directory's kPartialList names it from the moment the file is
// opened until it is complete.  Only such a file may be resumed.
#pragma once
#include <cstdio>

#include "platform/dos.h"
#include "transfer/outcome.h"

struct ReceivedFile {
  char dir[kDosPath];    // the receive directory, "" the current one
  char name[kDosPath];   // the name the file is stored under
  char path[kDosPath];   // both together, as the progress lines show it
  bool present;          // a plain file of that name is there
  bool partial;          // ... and it is a partial download of this program's
};

// What a present plain file of the offered name becomes: set aside (the new
// file takes a free name) or left to the caller (ZMODEM's management
// options; a target the caller named itself).
enum ReceiveUse { kReceiveAside, kReceiveReuse };

// The caller's own name for the next file whose offered name cannot be
// used; "" none.  It is taken once.
void received_prefer(const char* name);
// The name the next file is stored under, whatever the sender offers; ""
// none.  It is taken once.  A plain file of that name there already is
// resumed or replaced only when it is a partial download of this
// program's; any other is left alone and the new file takes a free name.
void received_store_as(const char* name);
// The name (without its directory) the last file chosen was stored under.
const char* received_last_name();
// Chooses where the offered base name goes in `dir`.  0 chosen; 1 no free
// name is left.
int received_choose(ReceivedFile* f, const char* dir, const char* offered, ReceiveUse use,
                    TransferProgress progress);
// Opens the chosen file, inside its directory and never through a link:
// created new, or the present one emptied (offset 0) or written on from
// `offset` (a partial download).  It is a partial download from now on.
FILE* received_open(ReceivedFile* f, long offset);
// The file is complete (or gone): no longer a partial download.
void received_complete(const ReceivedFile* f);

void received_reset();   // tests: no preferred name
