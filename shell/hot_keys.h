// shell/hot_keys.h -- the global Alt keys of the main menu, the reader and
// the online window.
//
//   Alt-P       "Enter Program Name:": the program is started with the words
//               typed (no command processor), on a blank screen
//   Alt-L       the session capture on or off (" Log ON" / " Log OFF")
//   Alt-V       VT100 emulation on or off (" VT100 ON" / " VT100 OFF")
//   Alt-F, Alt-N, Alt-1 .. Alt-5
//               the utilities' file picker (a listing) and the notepads
//               NOTEPAD.TXT, NOTEPAD1.TXT .. NOTEPAD5.TXT in the file editor
//
// The switches' message stays on the status line for one second.
#pragma once

// A key code of the window kit (256 + scan code for an extended key): 1
// when it was a hot key and was handled, 0 otherwise.
int hot_key(int code);
