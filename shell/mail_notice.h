// shell/mail_notice.h -- the notice window of the viewers: database items,
// received files and FAX messages, and renaming a received file.
#pragma once

// "Download Pending" or "Done" for a database item; a key closes it.
void database_notice();

// The notice of an item with an attachment, run with its keys until one
// leaves; returns +1 for F1, -1 for F2, 0 otherwise (the step the caller
// takes once the windows are closed).
int file_notice();

// F9 on a received file: a new name in the same directory.  0 renamed.
int rename_received_file();
