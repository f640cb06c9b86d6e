// store/mail_io.cpp
#include "store/mail_io.h"

int mail_io_read(FILE* f, long pos, mail_record* r) {
  if (fseek(f, pos, SEEK_SET) != 0) return 1;
  return fread(r, kMailRecordSize, 1, f) == 1 ? 0 : 1;
}

int mail_io_write(FILE* f, long pos, const mail_record& r) {
  if (fseek(f, pos, SEEK_SET) != 0) return 1;
  if (fwrite(&r, kMailRecordSize, 1, f) != 1) return 1;
  return fflush(f) == 0 ? 0 : 1;
}

long mail_io_size(FILE* f) {
  if (fseek(f, 0, SEEK_END) != 0) return 0;
  long size = ftell(f);
  return size < 0 ? 0 : size;
}
