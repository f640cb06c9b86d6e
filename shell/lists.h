// shell/lists.h -- distribution lists: the Broadcast pull-down's items.
//
// A list is the file "%s.DIS" (one recipient a line: a user name in upper
// case, or internet"address") and one list-update item in the mailbox
// whose recipient and subject are that file's name, so that the next
// session sends the list to the service.  A list name is one word of at
// most 8 characters, its extension dropped; it cannot name a path.
#pragma once
#include <cstddef>

int list_create_action(int item);
int list_edit_action(int item);
int list_send_action(int item);   // the composer's list mode
int list_delete_action(int item);

// A recipient as the list file keeps it (no line end): 0, or 1 when it does not fit.
int list_line(const char* typed, char* out, size_t size);
