// store/owned.h -- the names of the files this program keeps in its data
// directory, as one table: settings, mailbox and its side files, the SIG
// table, each SIG's forum and catalog files and their work files, captures,
// session.log, save files, notepads, lists, command files, the programs it
// runs from here.  A file received from the remote never takes one of these
// names (transfer/received.h).
//
// Patterns, matched without regard to case: '#' is a run of digits, '@' the
// file stem of any SIG in the settings' SIG list (the first word of its
// name), '*' any run of characters.
#pragma once

// The receive directory's record of the partial downloads this program left
// there, one name a line: the only files a new download may resume onto.
constexpr const char* kPartialList = "PARTIAL.LST";

// 1 when `name` (a base name) is one of the program's own files.
int owned_name(const char* name);
