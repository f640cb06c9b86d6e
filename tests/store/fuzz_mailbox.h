// tests/store/fuzz_mailbox.h -- the mailbox's promises, as the store's fuzz
// targets check them after each input.
#pragma once
#include <cstdio>

#include "platform/dos.h"
#include "store/mailbox.h"
#include "tests/support/fuzz_scratch.h"

// Whole records, a counter no lower than any number, and (for what the
// import wrote) texts inside EMAIL.TXT.
inline void fuzz_check_mailbox(bool imported) {
  long dat = dos_file_size(kEmailDat);
  long txt = dos_file_size(kEmailTxt);
  fuzz_check(dat >= kMailRecordSize && dat % kMailRecordSize == 0);
  FILE* f = fopen(kEmailDat, "rb");
  fuzz_check(f != nullptr);
  mail_record head, r;
  fuzz_check(fread(&head, kMailRecordSize, 1, f) == 1);
  while (fread(&r, kMailRecordSize, 1, f) == 1) {
    fuzz_check(r.number <= head.done_number);
    if (imported) {
      fuzz_check(r.text_offset >= 0 && r.text_length >= 0 && r.text_offset + r.text_length <= txt);
    }
  }
  fclose(f);
}
