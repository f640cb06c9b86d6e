// tests/tasks/fuzz_ftp_list.h -- the fuzz targets' check of FTP.TMP: every
// name it holds is one the gateway may be given.
#pragma once
#include <cstdio>
#include <cstring>

#include "tasks/ftp.h"
#include "tests/support/fuzz_scratch.h"

inline void fuzz_ftp_list_check() {
  FILE* list = fopen("FTP.TMP", "rb");
  if (!list) return;
  char text[512];
  while (fgets(text, sizeof text, list)) {
    text[strcspn(text, "\r\n")] = '\0';
    fuzz_check(ftp_name_usable(text));
  }
  fclose(list);
}
