// tasks/mail.h -- the mail tasks of an automated session.
//
// Each task formats script lines and runs them one by one; a task returns 1
// as soon as a line reports that the automation has stopped.
#pragma once

int mail_send();            // queued mail: plain, carbon copies, lists, files
int list_files_send();      // distribution-list files up to the workspace
int internet_mail_send();   // queued Internet mail
void mail_fetch();          // new mail into "mail.tmp" (run inside "login")
int mailbox_clear();        // delete the mail held on the service, once
int cc_send(int number);    // ^R and the carbon-copy list of item `number`

// Shared short sequences.
int back_to_prompt();       // "send /"
int item_group_start();     // "jj,jj,jj"
int item_group_end();       // "kk,kk,kk"
int capture_end();          // "textoff", "send /"
int run_linef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
