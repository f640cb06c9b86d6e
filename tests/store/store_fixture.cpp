// tests/store/store_fixture.cpp
#include "tests/store/store_fixture.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "store/fields.h"
#include "store/import.h"
#include "store/sigs.h"

void StoreTest::SetUp() {
  ScratchDir::SetUp();
  setenv("TZ", "UTC", 1);
  tzset();
  memset(cfg, 0, sizeof *cfg);
  strcpy(cfg->Username, "ORVIKUSER");
  settings_dirty = 0;
  notify_reset();
  mailbox_reset();
  sig_table_reset();
  import_reset();
  clock_set_wall(time_t(1796644800));   // 7 December 2026, 12:00 UTC
  mailbox_startup();
}

void StoreTest::TearDown() {
  clock_set_wall(0);
  unsetenv("ORVIK_PIP");
  ScratchDir::TearDown();
}

std::vector<mail_record> email_records() {
  std::string bytes = read_file("EMAIL.DAT");
  std::vector<mail_record> out(bytes.size() / kMailRecordSize);
  memcpy(out.data(), bytes.data(), out.size() * kMailRecordSize);
  return out;
}

int add_item(int kind, int state, const char* status, int sig, const char* to) {
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = ++mailbox.last_number;
  r.kind = int16_t(kind);
  r.state = int16_t(state);
  r.sig_index = int16_t(sig);
  r.done_number = state == kStatePending ? 0 : r.number;
  field_set(r.status, sizeof r.status, status, 19);
  field_set(r.to_id, sizeof r.to_id, to, 12);
  int n = r.number;
  mail_append();
  return n;
}

std::string stored_text(const mail_record& r) {
  return read_file("EMAIL.TXT").substr(size_t(r.text_offset), size_t(r.text_length));
}

std::string fixture(const std::string& name) { return read_file(std::string(STORE_FIXTURES) + "/" + name); }
