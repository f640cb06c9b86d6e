// shell/sig_utilities.h -- adding, renaming and deleting SIGs and their
// topics (the Utilities pull-down and its "Edit SIG..." submenu).
//
// Each leaves the current SIG at the first entry of the table afterwards.
#pragma once

// The names typed: words joined by single blanks and cut to 19 characters.
// 0 when the result may be a SIG's name (not empty, not beginning with "0",
// one character only when a digit 1-9, and a first word that stays a plain
// file name here: no slash, backslash, "..", leading dot or control
// character), or a topic's name (2 characters or more, not beginning with "0").
int sig_name_take(const char* typed, char out[20]);
int topic_name_take(const char* typed, char out[20]);

// Menu actions.
int add_sig_action(int item);
int edit_sig_name_action(int item);
int edit_sig_topic_action(int item);
int delete_sig_topic_action(int item);
int delete_sig_action(int item);
int zero_counter_action(int item);
