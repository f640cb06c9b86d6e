// shell/mail_desk.h -- the mail items of the menus: reading one by one, the
// scan lists and the composer's entries.
#pragma once

int read_new_action(int item);        // unread mail, marked read as it is shown
int browse_action(int item);          // mail already read
int scan_all_action(int item);
int scan_new_action(int item);
int scan_unsent_action(int item);
int downloads_pending_action(int item);   // the current SIG's (SIG menu)
int pending_uploads_action(int item);
int create_mail_action(int item);
int internet_mail_action(int item);
int forum_message_action(int item);   // these two are refused while the SIG's topics
int file_upload_action(int item);     // are not fetched

// The scan list of a selection mode (6 with the kind in mailbox.sig_files_kind).
void scan_list(int mode);
// Reading one by one in mode 1 (unread) or 3 (read).
void read_one_by_one(int mode);

struct mail_record;
// The mailbox's calls into the desk: the scan list's row writer (null
// when not listing), and a requeue closing the viewer (a queued Esc).
void mail_desk_hooks(void (*row)(const mail_record& rec));

// Shows the current item from the scan list or the reading loop until no
// further item is asked for; a reply asked for is written and the item
// shown again.  The message window must be open.
void show_items();
