// shell/utilities.h -- the Utilities pull-down's own items: the DOS shell,
// the modem window, the session file and session log viewers, the monthly
// usage count.
#pragma once

int dos_shell_action(int item);
int modem_window_action(int item);
int view_session_action(int item);
int view_log_action(int item);
int monthly_usage_action(int item);

// The DOS shell's run of the command processor, for every caller that
// gives the user a shell: the terminal is handed back to the user (with a
// note printed on it) and taken back and repainted afterwards.
void command_processor_run(const char* note);

// The counts for a month over session.log: a session is a line whose
// fourth word (the date) holds the month's search text (a number as typed,
// else the name's first three letters, upper case), its second-to-last
// word its minutes; the first line after them that does not match ends
// the count, as do an empty line and a Ctrl-Z.  A line of any length is
// read whole.  0 counted (sessions and minutes may be 0), 1 no session log.
int monthly_usage(const char* month, int* sessions, int* minutes);
