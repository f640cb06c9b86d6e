// tests/store/mail_text_test.cpp -- received texts, copies, the binary
// test and printing.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "store/fields.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "tests/store/store_fixture.h"
#include "tests/support/file_faults.h"

namespace {

using MailTextTest = StoreTest;

// Makes the current record a received item over the given text span.
void current_received(const char* status, int32_t offset, int32_t length) {
  mail_clear();
  mailbox.pos = kMailRecordSize;
  mailbox.rec.number = 1;
  field_set(mailbox.rec.status, sizeof mailbox.rec.status, status, 19);
  mailbox.rec.text_offset = offset;
  mailbox.rec.text_length = length;
}

TEST_F(MailTextTest, LoadTakesTheTextWithoutTheSeparatorsTail) {
  write_file("EMAIL.TXT", std::string(100000, 'a') + "\r\n-*-\r\n");
  struct {
    const char* status;
    int32_t length;
    int rc;
    int32_t loaded;
  } cases[] = {
      {"READ", 3, 0, 3},   {"UNREAD", 5, 0, 5},        {"READ", 12, 0, 7},
      {"READ", 100007, 0, kMailTextMax}, {"PENDING", 12, 1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.length);
    current_received(c.status, 0, c.length);
    EXPECT_EQ(mail_text_load(), c.rc);
    EXPECT_EQ(mailbox.text_size, c.loaded);
    EXPECT_EQ(mailbox.text_loaded, c.rc == 0 ? 1 : 0);
  }
  current_received("READ", 99990, 100);   // the file ends first
  EXPECT_EQ(mail_text_load(), 1);
}

TEST_F(MailTextTest, CopyOutWritesCrLfLinesOfSevenBitText) {
  std::string text = "line1\nline2\r\nhigh\xC1\r\n";
  write_file("EMAIL.TXT", "\r\n" + text + kTextSeparator);
  current_received("READ", 2, int32_t(text.size() + kTextSeparatorLength));
  ASSERT_EQ(mail_text_to_file(), 0);
  EXPECT_EQ(read_file("mytest.txt"), "line1line2\r\nhighA\r\n\r\n");
  write_file("saved.txt", "old\r\n");
  ASSERT_EQ(mail_text_append_to_file("saved.txt"), 0);
  EXPECT_EQ(read_file("saved.txt"), "old\r\nline1line2\r\nhighA\r\n\r\n");
  current_received("SENT", 2, 10);
  EXPECT_EQ(mail_text_to_file(), 1);
}

TEST_F(MailTextTest, BinaryTestLooksAtTheFirst256Bytes) {
  struct {
    std::string bytes;
    int binary;
  } cases[] = {
      {std::string("text\r\n\t\x1b\x1a\x07\x0c\0", 12), 0},
      {"\x01", 1},
      {"ok\x8E", 1},           // 0x0E once the top bit is gone
      {"ok\x9C", 1},           // 0x1C
      {std::string(256, 'a') + "\x01", 0},
  };
  for (auto& c : cases) {
    write_file("probe", c.bytes);
    EXPECT_EQ(file_is_binary("probe"), c.binary) << c.bytes.size();
  }
  EXPECT_EQ(file_is_binary("missing.bin"), 1);
  EXPECT_NE(std::string(notify_session_text()).find("Can not complete transfer"), std::string::npos);
}

TEST_F(MailTextTest, CopyTextRepairsLineEnds) {
  write_file("src.txt", std::string("a\nb\r\nc\0d\x1a\xE5", 10));
  write_file("dst.txt", "X");
  ASSERT_EQ(file_copy_text("src.txt", "DST.TXT"), 0);
  EXPECT_EQ(read_file("dst.txt"), "Xa\r\nb\r\ncde");
  EXPECT_EQ(file_copy_text("src.txt", "SRC.TXT"), 1);   // never onto itself
}

TEST_F(MailTextTest, CopyTextOfAMissingFileUsesTheCurrentText) {
  write_file("EMAIL.TXT", "hello\r\n-*-\r\n");
  current_received("READ", 0, 12);
  ASSERT_EQ(file_copy_text("nothere.txt", "out.txt"), 0);
  EXPECT_EQ(read_file("out.txt"), "hello\r\n");
  mailbox.sig_menu_open = 1;
  EXPECT_EQ(file_copy_text("nothere.txt", "out2.txt"), 1);
  EXPECT_FALSE(file_exists("out2.txt"));
}

TEST_F(MailTextTest, CopiesWithAFailedWriteAreReported) {
  // One write fails and the later ones succeed, so the close alone would
  // not tell: the copy still reports the failure.
  std::string text(20000, 't');
  write_file("EMAIL.TXT", "\r\n" + text + kTextSeparator);
  write_file("src.txt", text);
  const struct {
    const char* what;
    int (*copy)();
  } cases[] = {
      {"to mytest.txt", [] { return mail_text_to_file(); }},
      {"appended", [] { return mail_text_append_to_file("saved.txt"); }},
      {"text file", [] { return file_copy_text("src.txt", "copy.txt"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    current_received("READ", 2, int32_t(text.size() + kTextSeparatorLength));
    notify_reset();
    faults_install(FileFault{fault_op(kDosWrite), 1, EIO});
    EXPECT_EQ(c.copy(), 1);
    EXPECT_TRUE(faults_fired());
    faults_remove();
    EXPECT_EQ(notify_beep_count(), 2);
  }
}

TEST_F(MailTextTest, AnEmailTxtThatCannotBeMadeEndsTheProgram) {
  remove("EMAIL.TXT");
  EXPECT_EXIT(
      {
        faults_install(FileFault{fault_op(kDosWrite), 1, ENOSPC});
        email_txt_ensure();
        exit(7);
      },
      ::testing::ExitedWithCode(0), "Oops. EMAIL.TXT is missing!\norvik: EMAIL.TXT: No space left on device");
  EXPECT_FALSE(file_exists("EMAIL.TXT"));   // none, rather than an empty one
  email_txt_ensure();
  EXPECT_EQ(read_file("EMAIL.TXT"), "\r\n");
}

TEST_F(MailTextTest, PrintHandsTheFileToThePrintCommand) {
  write_file("lp.sh", "#!/bin/sh\ncat \"$1\" > printed.out\n");
  chmod("lp.sh", 0755);
  setenv("ORVIK_PRINT", (dir_ + "/lp.sh").c_str(), 1);
  write_file("session.tmp", "page\r\n");
  EXPECT_EQ(print_file("session.tmp"), 0);
  EXPECT_EQ(read_file("printed.out"), "page\r\n");
  // After a session, with AutoPrint on, the capture goes the same way.
  remove("printed.out");
  cfg->AutoPrint = 1;
  print_session_log();
  EXPECT_EQ(read_file("printed.out"), "page\r\n");
  EXPECT_STREQ(notify_last_status(), "");
  setenv("ORVIK_PRINT", "/nonexistent/lp", 1);
  EXPECT_EQ(print_file("session.tmp"), 1);
  EXPECT_EQ(notify_beep_count(), 2);
  unsetenv("ORVIK_PRINT");
}

}  // namespace
