// terminal/ftp_window.h -- the FTP front end: a full-screen window over the
// service's FTP gateway (tasks/ftp.h).
//
// The host's output is inserted into a text window of 16000 bytes at the
// cursor; the user moves through it with the cursor keys.  Function keys
// and two pull-down menus send the gateway's commands, Enter on a line of a
// listing acts on it, and any other key is typed to the host:
//
//   F1 dir   F2 cd to a typed directory   F3 cd ..   F4 cd to the top
//   F5 get a typed name (the GET Options Menu)   F6 show a typed file
//   F7 as F2, then dir   F8 help   F9 leave   F10, Esc the FTP Options Menu
//
// What the host sends is taken byte by byte: XON and XOFF dropped, bit 7
// cleared, BEL sounded, CR, ESC and the controls between them dropped, NUL
// ignored, the rest shown and written to SESSION.TMP.  Once a line has
// ended with more than 15000 characters in the window, the text above the
// cursor goes (the host held with XOFF meanwhile), as it does for a line too
// long for the window; a dir or a cd to a typed directory or to the top
// clears the window for its answer the same way.
#pragma once
#include <cstdint>

// 0 the menus are not built yet, 1 idle, 3 exit asked for, 5 logoff asked for.
extern int16_t ftp_state;

void ftp_menu_build();   // the FTP Options Menu and the GET Options Menu, once

// at_prompt: the host shows "FTP>" already.  0 when the window was used; 1
// when the start was cancelled or failed (no window was opened).
int ftp_run(int at_prompt);

// The online options' FTP choice: the gateway opened (or found open) and
// the window run over it.  1 when the gateway could not be asked for.
int ftp_enter();

// The one line of the window that Enter acts on, as the host listed it:
// what it sends, and whether it opens the GET Options Menu (the current
// name is then in the shared line buffer).  Exposed for tests.
enum FtpLineAction { kFtpLineIgnored, kFtpLineCd, kFtpLineGet };
FtpLineAction ftp_listing_line(const char* text);
