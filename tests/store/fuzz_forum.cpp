// tests/store/fuzz_forum.cpp -- fuzz target for the import of forum,
// topic-list and catalog captures.  The first byte chooses: 0 the rest is
// a forum capture, 1 a topic list, 2 a catalog capture.  The forum file
// and the catalog must keep what they held, and a forum capture imported a
// second time adds nothing.
//
// Seeds in tests/store/fuzz/forum; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/sigs.h"
#include "tests/support/fuzz_scratch.h"

namespace {

const char kOldForum[] = "\r\n100 1-DEC-2026 General 10:00\r\nOld\r\nFrom: A  To: B\r\n\r\nText.\r\n-*-\r\n\r\n";
const char kOldCatalog[] = "\r\n\r\nTopic: GEN\r\nName: OLD.ZIP  old\r\nDate: 1-DEC-2026 10:00 by A\r\n-*-\r\n";

void put(const char* name, const void* data, size_t size) {
  FILE* f = fopen(name, "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

void setup() {
  fuzz_clear_folder();
  memset(cfg, 0, sizeof *cfg);
  notify_reset();
  sig_table_reset();
  import_reset();
  clock_use_manual(0);
  sig_table_startup();
  field_set(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles", 19);
  sig_install();
  cfg->SigCount = 1;
  for (const char* t : {"General", "Hardware", "Software"}) topic_add(t);
  topic_set_date(0, "01-DEC-2026 10:00");
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  setup();
  put("in.cap", data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      put("PC.FRM", kOldForum, sizeof kOldForum - 1);
      if (forum_capture_append(0, "in.cap", false) != 0) abort();
      std::string once = fuzz_file_text("PC.FRM");
      fuzz_check(once.compare(0, sizeof kOldForum - 1, kOldForum) == 0);
      int count = cfg->SigNewCount[0];
      put("again.cap", data + 1, size - 1);
      fuzz_check(forum_capture_append(0, "again.cap", false) == 0);
      fuzz_check(fuzz_file_text("PC.FRM") == once);
      fuzz_check(cfg->SigNewCount[0] == count);
      break;
    }
    case 1:
      cfg->SigFlags[0] = kSigTopicList;
      topic_list_load(0, "in.cap", false);
      fuzz_check(sig_table.rec.topic_count >= 0 && sig_table.rec.topic_count <= kMaxTopics);
      for (int i = 0; i < kTopicSlots; i++) fuzz_check(memchr(sig_table.rec.topic_name[i], 0, 20) != nullptr);
      break;
    default:
      put("PC.DBS", kOldCatalog, sizeof kOldCatalog - 1);
      fuzz_check(catalog_capture_add(0, "in.cap", false) == 0);
      fuzz_check(ends_with(fuzz_file_text("PC.DBS"), kOldCatalog));
      fuzz_check(fuzz_file_text("PC.DMP").empty());
      for (int i = 0; i < kTopicSlots; i++) fuzz_check(memchr(sig_table.rec.topic_date[i], 0, 20) != nullptr);
      break;
  }
  return 0;
}
