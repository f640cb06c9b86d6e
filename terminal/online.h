// terminal/online.h -- the online window: the screen of a session.
//
// A frame over screen rows 0-23 titled "ONLINE" with a text area of 22 rows
// by 78 columns inside.  Opening it makes it the session screen: from then on
// notify_session() text is written there (LF a new line, CR the line start,
// BS one column back, FF clears the area, TAB to the next multiple of 8),
// scrolling up at the bottom.
#pragma once

void online_window_open();
void online_window_close();   // the session screen goes; what was beneath shows again
void online_window_write(const char* text);   // nothing while the window is closed

// The options pop-up on ESC in manual operation: upload, download, a shell,
// logoff, the conference, FTP.  1 when the
// session has ended (logoff chosen, or no carrier), 0 to go on.
int online_options();

// Lends the online window and its options, and the conference front end,
// to the session engine (session/hooks.h).
void online_install();

extern char typed_name[255];   // the name last typed at the file-name prompt
void filename_prompt();        // the name in typed_name, "" when none
void online_shell();           // a command shell, then back to the session
// The command processor on the user's terminal, with the note shown there.
void online_command_processor(const char* note);
void online_bell();            // the speaker's short note for a host's BEL
