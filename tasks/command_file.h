// tasks/command_file.h -- the user's own command files: host commands, one
// a line, with a few keywords for prompts, transfers and the FTP gateway.
//
// A file is read line by line (at most 253 characters a line, the rest of
// a longer line dropped; at most 1000 lines); a line beginning with NUL or
// ^Z ends it.  Keywords open the line, in any case:
//
//   rem ...                   a comment: nothing is sent
//   cancel                    the reading stops; the caller is told
//   DOFTP / ENDFTP            a new FTP list / leave the gateway and fetch (tasks/ftp.h)
//   WHEN prompt [reply]       "send /", then the prompt answered (a CR without a reply)
//   UPLOAD TEXT file          the file typed as text
//   UPLOAD file               uploaded with the session's protocol
//   DOWNLOAD TEXT ...         the session capture switched on
//   DOWNLOAD name             received with the session's protocol; ZMODEM,
//                             YMODEM batch and Kermit into the download
//                             directory.  Only the name's last part counts,
//                             and a name of the program's own files is
//                             never written (transfer/received.h)
//   FTP host [dir ...] file   fetched through the gateway (tasks/ftp.h)
//   anything else             sent with a CR
//
// Every line but comments and WHEN lines is followed by "waitfor EXIT:"
// (the host's next prompt, a colon counting as one); once the automation
// has stopped the reading ends.  A key typed goes to the session's Esc
// handler, which may end it.
//
// A carbon-copy file ("M%d.CC", a name holding ".CC") is the same kind of
// file cut down: its first line alone is sent, when it holds a word, with
// no keyword and no prompt wait.
#pragma once

// 1 when the file ended with "cancel"; 0 otherwise, also when it cannot be
// opened (then with the error beep).
int command_file_run(const char* name);

// The current SIG's own file "%s.CMD" (its file stem), when its "Auxiliary
// Command Script" switch is on and the file is there; "send /" after it
// unless it was cancelled.  1 cancelled: the SIG's message read is left out.
int sig_command_script();
