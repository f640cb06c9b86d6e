// store/mail_io.h -- record access shared by the mailbox's source files.
#pragma once
#include <cstdio>

#include "store/mailbox.h"

int mail_io_read(FILE* f, long pos, mail_record* r);         // 0: a whole record
int mail_io_write(FILE* f, long pos, const mail_record& r);  // 0: written
long mail_io_size(FILE* f);

void mail_hook_row(const mail_record& r);
int mail_hook_key_waiting();
