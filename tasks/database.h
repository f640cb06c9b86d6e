// tasks/database.h -- the database tasks of a SIG visit, run after its
// forum task while the session is still in the SIG.
//
// sig_uploads files the SIG's queued uploads through the service's SUBMIT
// form, sig_downloads fetches the files the user marked in the database
// reader, and catalog_update lists the new entries of each topic chosen for
// updates into "%s.DB" (the SIG's file stem), which the import puts in front
// of the local catalog.  The host's words for the protocol are those of
// session/protocol.h.
//
// An upload counts as SENT once the host has filed it and come back to its
// prompt; a line lost before leaves it queued for the next session.  A
// download lands in the download directory under the name its request
// holds; a member of a file group that has come is written into the
// request's part mask as "2", so that a later session fetches only the
// members still missing, and the request counts as SENT once none is.
//
// Each function returns the last run_line result: 1 once the automation
// has stopped.
#pragma once

int sig_uploads();
int sig_downloads();
int catalog_update();

// The local name of the member at `position` (from 1) of a file group:
// the request's name for the first member taken, the name without its
// extension and ".%03d" for the others.
void group_member_name(const char* file_name, int position, bool first, char* out, int size);
