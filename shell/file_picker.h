// shell/file_picker.h -- a list of files to choose one from.
//
// List mode lists the distribution lists ("*.DIS", shown without their
// extension); otherwise the user is asked "What file(s)? " for a pattern
// with DOS wildcards, which may name a directory ("LOGS\*.TXT").  Only
// plain files found in that directory are listed, and only a name listed
// can be chosen: a name that cannot be given as one word (a blank or a
// control character in it) is left out, so that nothing outside the
// directory asked about is ever listed or handed back.
#pragma once

// 0 chosen: the name (the pattern's directory part, the file's name, with
// ".DIS" in list mode) is in the shared line buffer; 1 nothing chosen
// (cancelled, no file matches: a beep, or too many to show).
int file_pick(int list_mode);
