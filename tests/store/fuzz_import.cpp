// tests/store/fuzz_import.cpp -- fuzz target for the import of a session's
// mail capture ("mail.tmp", with the downloads "TMP%d.BIN" beside it).
// The first byte sets the scene: bits 0-1 how many downloads are there
// (text, binary, text), bits 2-7 which counted file write of the import
// fails (0: none); the rest is the capture.
//
// The capture is imported twice, each in a folder of its own: once
// straight through, once cut off by the failing write and then finished as
// the next start finishes it.  Both must leave the same mailbox (the same
// records with the same texts; where in EMAIL.TXT a text lies may differ,
// as a message dropped halfway leaves its start behind only in a run that
// was not stopped), whole and consistent, and importing the same capture
// once more adds nothing.
//
// Seeds in tests/store/fuzz/import; scripts/fuzz.sh runs it.
#include <sys/stat.h>
#include <unistd.h>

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
#include "tests/support/file_faults.h"

namespace {

void put(const char* name, const void* data, size_t size) {
  FILE* f = fopen(name, "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

std::string contents(const char* name) {
  std::string s;
  FILE* f = fopen(name, "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// The records, each with its text in place of where the text lies.
std::string mailbox_digest() {
  std::string dat = contents(kEmailDat), txt = contents(kEmailTxt), out;
  for (size_t at = 0; at + kMailRecordSize <= dat.size(); at += kMailRecordSize) {
    mail_record r;
    memcpy(&r, dat.data() + at, kMailRecordSize);
    if (at > 0) {
      fuzz_check(r.text_offset >= 0 && r.text_length >= 0 &&
                 size_t(r.text_offset) + size_t(r.text_length) <= txt.size());
      out.append(txt, size_t(r.text_offset), size_t(r.text_length));
      r.text_offset = 0;
    }
    out.append(reinterpret_cast<const char*>(&r), kMailRecordSize);
  }
  return out;
}

// A folder with the capture and its downloads, entered; the program's
// state as at start-up.
void enter(const char* folder, const uint8_t* capture, size_t size, int downloads) {
  mkdir(folder, 0700);
  if (chdir(folder) != 0) abort();
  fuzz_clear_folder();
  put(kMailCapture, capture, size);
  static const char kText[] = "Page one of the fax.\r\n";
  static uint8_t binary[256];
  for (int i = 0; i < 256; i++) binary[i] = uint8_t(i);
  if (downloads >= 1) put("TMP1.BIN", kText, sizeof kText - 1);
  if (downloads >= 2) put("TMP2.BIN", binary, sizeof binary);
  if (downloads >= 3) put("TMP3.BIN", kText, sizeof kText - 1);
  memset(cfg, 0, sizeof *cfg);
  notify_reset();
  mailbox_reset();
  sig_table_reset();
  import_reset();
  save_number_init();
  mailbox_startup();
}

// The import after a session that fetched mail.
void import_session_mail() {
  import_flags.mail_expected = 1;
  captures_import();
}

void leave() {
  if (chdir("..") != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int downloads = data[0] & 3, nth = data[0] >> 2;

  enter("whole", data + 1, size - 1, downloads);
  import_session_mail();
  fuzz_check_mailbox(true);
  std::string dat = contents(kEmailDat), txt = contents(kEmailTxt), digest = mailbox_digest();
  import_session_mail();
  fuzz_check(contents(kEmailDat) == dat && contents(kEmailTxt) == txt);
  leave();

  if (nth == 0) return 0;
  enter("cut", data + 1, size - 1, downloads);
  FileFault fault;
  fault.nth = nth;
  faults_install(fault);
  import_session_mail();
  faults_remove();
  // The next start: whatever was cut off is finished before the menu.
  mailbox_reset();
  import_reset();
  save_number_init();
  mailbox_startup();
  if (captures_waiting()) captures_finish();
  fuzz_check_mailbox(true);
  fuzz_check(mailbox_digest() == digest);
  leave();
  return 0;
}
