// tests/store/fuzz_store.cpp -- fuzz target for the capture import and the
// mailbox loader.  The first byte chooses: even, the rest is a capture to
// import; odd, the rest is an EMAIL.DAT to open and step through.  Either
// way the mailbox must come out consistent.
//
// Seeds in tests/store/fuzz/store; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/store/fuzz_mailbox.h"

namespace {

void put(const char* name, const uint8_t* data, size_t size) {
  FILE* f = fopen(name, "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_clear_folder();
  memset(cfg, 0, sizeof *cfg);
  notify_reset();
  mailbox_reset();
  sig_table_reset();
  import_reset();
  if (data[0] % 2 == 0) {
    put("input.txt", data + 1, size - 1);
    mailbox_startup();
    mail_file_load("input.txt");
  } else {
    put(kEmailDat, data + 1, size - 1);
    mailbox_startup();
    for (int mode = 1; mode <= 4; mode++) {
      for (int n = mail_first(mode), steps = 0; n && steps < 50; n = mail_next(mode), steps++) {
      }
    }
  }
  fuzz_check_mailbox(data[0] % 2 == 0);
  return 0;
}
