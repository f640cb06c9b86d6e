// tests/store/fuzz_sigs.cpp -- fuzz target for the SIG table: the input is
// a SIGS.DAT (after one byte that says how many SIGs the settings name),
// which is opened, each SIG's record loaded, its topics looked up, changed
// and saved.  Whatever the records hold (a topic count of -5 or 300
// included), nothing is touched outside them, and the file keeps its
// length or stays whole records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/sigs.h"
#include "tests/support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_clear_folder();
  FILE* f = fopen(kSigsDat, "wb");
  fuzz_check(f != nullptr);
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  memset(cfg, 0, sizeof *cfg);
  cfg->SigCount = int16_t(data[0] % (kMaxSigs + 1));
  for (int i = 0; i < cfg->SigCount; i++) snprintf(cfg->SigName[i], sizeof cfg->SigName[i], "SIG%d Forum", i);
  notify_reset();
  sig_table_reset();
  sig_table_startup();
  for (int i = 0; i < cfg->SigCount; i++) {
    current_sig = i;
    if (sig_record_load() != 0) continue;
    topic_lookup("ge");
    topic_set_date(0, "01-JAN-2027 10:00");
    topic_add("0 New topic");
    sig_record_save();
    sig_record_reread();
    topic_select(300);
    topic_remove("0 New");
  }
  long n = dos_file_size(kSigsDat);
  fuzz_check(n >= 0 && (n % kSigRecordSize == 0 || n == long(size - 1)));
  return 0;
}
