// tests/store/mail_import_test.cpp -- the mail capture into the mailbox.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/notify.h"
#include "core/settings.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/store/store_fixture.h"
#include "tests/support/file_faults.h"

namespace {

const std::string kBinary("\x01\x02\x03\xff\x00 binary", 13);
// Text in its first 256 bytes; past them bytes the merge must filter.
const std::string kFaxText = "Faxed words\r\n" + std::string(300, 'w') +
                             std::string("\r\n\xc1\x8e\x05\0Z", 7);

class MailImportTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    write_file("fakepip", "#!/bin/sh\necho \"$@\" > pip.args\nprintf one > FAX001.PCX\nprintf two > FAX002.PCX\n");
    chmod("fakepip", 0755);
    setenv("ORVIK_PIP", (dir_ + "/fakepip").c_str(), 1);
  }

  // The session's capture and its downloads, as the session leaves them.
  void session_files() {
    write_file("mail.tmp", fixture("session_mail.cap"));
    write_file("TMP1.BIN", kBinary);                       // Internet mail's file
    write_file("TMP2.BIN", kBinary);                       // the FAX
    write_file("TMP3.BIN", kFaxText);                      // a FAX that is text
    import_flags.mail_expected = 1;
  }

  std::vector<mail_record> items() {
    auto recs = email_records();
    recs.erase(recs.begin());
    return recs;
  }
};

TEST_F(MailImportTest, SessionCaptureBecomesRecordsAndTexts) {
  session_files();
  captures_import();
  auto recs = items();
  ASSERT_EQ(recs.size(), 6u);
  struct {
    int kind;
    const char* from;
    const char* to;
    const char* date;
    const char* subject;
    const char* file;
    int attachment;
  } want[] = {
      {kKindMail, "JSMITH", "ORVIKUSER", "07-DEC", "Lunch plans", "", 0},
      {kKindMail, "BJONES", "ORVIKUSER", "08-DEC", "Report", "", 0},
      {kKindInternet, "", "ORVIKUSER", "09-DEC", "Hello from the net", "SAV0001.BIN", 1},
      {kKindFileMail, "EFOX", "ORVIKUSER", "10-DEC", "Fax MailDrop from 555-1234", "SAV0002.BIN", 3},
      {kKindMail, "GHILL", "ORVIKUSER", "11-DEC", "FAX MAILDROP text page", "", 0},
      {kKindFileMail, "HJAMES", "ORVIKUSER", "12-DEC", "File that never came", "_MISSING.BIN", 1},
  };
  for (size_t i = 0; i < recs.size(); i++) {
    SCOPED_TRACE(i);
    const mail_record& r = recs[i];
    EXPECT_EQ(int(r.number), int(i + 1));
    EXPECT_EQ(int(r.done_number), int(r.number));
    EXPECT_EQ(int(r.state), kStateUnread);
    EXPECT_STREQ(r.status, "UNREAD");
    EXPECT_EQ(int(r.kind), want[i].kind);
    EXPECT_STREQ(r.from_id, want[i].from);
    EXPECT_STREQ(r.to_id, want[i].to);
    EXPECT_STREQ(r.date, want[i].date);
    EXPECT_STREQ(r.subject, want[i].subject);
    EXPECT_STREQ(r.file_name, want[i].file);
    EXPECT_EQ(int(r.attachment), want[i].attachment);
    std::string text = stored_text(r);
    EXPECT_EQ(text.substr(0, 5), "From:");
    EXPECT_EQ(text.substr(text.size() - 7), kTextSeparator);
  }
  EXPECT_STREQ(recs[2].address, "alice@example.org");
  EXPECT_EQ(stored_text(recs[0]),
            "From:   JSMITH        7-DEC-2026 10:15\r\nTo:     ORVIKUSER\r\nCC:     PAL\r\n"
            "Subj:   Lunch plans\r\n\r\nAre we still on for lunch?\r\n\r\n\r\n-*-\r\n");
  // Split at the page break: the first text ends before the next "From:".
  EXPECT_EQ(stored_text(recs[1]).substr(stored_text(recs[1]).size() - 31),
            "Here is the report.\r\n\f\r\n\r\n-*-\r\n");
  // The text FAX joins its message right after the subject line.
  EXPECT_NE(stored_text(recs[4]).find("text page\r\nFaxed words\r\n" + std::string(300, 'w') +
                                      "\r\nAZ\r\nCover note.\r\n"),
            std::string::npos);
  // The dropped message left its lines but no record; nothing after "MAIN>".
  std::string txt = read_file("EMAIL.TXT");
  EXPECT_NE(txt.find("CDAVIS"), std::string::npos);
  EXPECT_EQ(txt.find("IGNORED"), std::string::npos);
  EXPECT_EQ(txt.substr(0, 2), "\r\n");
  // Downloads became save files; the FAX pages went through the converter.
  EXPECT_EQ(read_file("SAV0001.BIN"), kBinary);
  EXPECT_EQ(read_file("SAV0002.BIN"), kBinary);
  EXPECT_FALSE(file_exists("TMP1.BIN"));
  EXPECT_TRUE(file_exists("TMP3.BIN"));   // merged, not saved
  EXPECT_EQ(read_file("pip.args"), "SAV0002.BIN\n");
  EXPECT_EQ(read_file("SAV0002.001"), "one");
  EXPECT_EQ(read_file("SAV0002.002"), "two");
  EXPECT_FALSE(file_exists("FAX001.PCX"));
  EXPECT_EQ(mailbox.unread_count, 6);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_TRUE(file_exists("mail.tmp"));
}

TEST_F(MailImportTest, HeaderLineRules) {
  // Last message without a closing prompt; "cc:" in any case; a long subject
  // line keeps 39 characters; a date word "-19" still counts.
  write_file("user.txt",
             "From: OLDTIMER 3-JAN-1994 (archive)\r\n"
             "cc: SOMEONE\r\n"
             "To: A::B::CAROL_LONGER_THAN_TWELVE\r\n"
             "Subj: 0123456789012345678901234567890123456789\r\n"
             "body\r\n");
  ASSERT_EQ(mail_file_load("USER.TXT"), 0);
  auto recs = items();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_STREQ(recs[0].from_id, "OLDTIMER");
  EXPECT_STREQ(recs[0].to_id, "B::CAROL_LON");
  EXPECT_STREQ(recs[0].date, "03-JAN");
  EXPECT_EQ(std::string(recs[0].subject), "012345678901234567890123456789012345678");
  EXPECT_EQ(stored_text(recs[0]).substr(stored_text(recs[0]).size() - 13), "body\r\n\r\n-*-\r\n");
}

// The session stops capturing on the prompt after the listing: that bare
// "MAIL> " ends the last message and is not its text; a body line that
// only says "MAIL>" is text.
TEST_F(MailImportTest, ThePromptTheCaptureEndsOnIsNotText) {
  write_file("user.txt",
             "From: ALICE 14-DEC-2026 09:05\r\nTo: JSMITH\r\nSubj: Lunch\r\n\r\n"
             "MAIL>\r\nNoon?\r\nMAIL> ");
  ASSERT_EQ(mail_file_load("USER.TXT"), 0);
  auto recs = items();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(stored_text(recs[0]),
            "From: ALICE 14-DEC-2026 09:05\r\nTo: JSMITH\r\nSubj: Lunch\r\n\r\nMAIL>\r\nNoon?\r\n\r\n-*-\r\n");
}

TEST_F(MailImportTest, ImportingTheSameCaptureAgainStoresNothing) {
  session_files();
  captures_import();
  std::string dat = read_file("EMAIL.DAT");
  std::string txt = read_file("EMAIL.TXT");
  captures_import();
  EXPECT_EQ(read_file("EMAIL.DAT"), dat);
  EXPECT_EQ(read_file("EMAIL.TXT"), txt);
  EXPECT_STREQ(notify_last_status(), "Processing SIG files...");
  // A new capture is imported in full.
  write_file("mail.tmp", "From: NEWONE\r\nTo: ME\r\nSubj: later\r\nbody\r\n");
  captures_import();
  EXPECT_EQ(items().size(), 7u);
}

// The mail capture keeps its own mark: the imports after it (a file the
// user names) do not make it wait again at the next start, and a capture
// the import never got to register waits.
TEST_F(MailImportTest, TheMailCaptureWaitsUntilItsOwnMarkSaysAllIn) {
  session_files();
  EXPECT_EQ(captures_waiting(), 1);   // the session ended before the import
  captures_import();
  write_file("user.txt", "From: ME\r\nTo: YOU\r\nSubj: mine\r\nbody\r\n");
  EXPECT_EQ(mail_file_load("user.txt"), 0);
  mailbox_reset();
  import_reset();
  mailbox_startup();
  EXPECT_EQ(captures_waiting(), 0);
  EXPECT_EQ(items().size(), 7u);
  write_file("mail.tmp", "From: NEWONE\r\nTo: ME\r\nSubj: later\r\nbody\r\n");
  EXPECT_EQ(captures_waiting(), 1);
}

// The import is killed while it stores the third message; then the program
// starts again and the import runs once more.
enum KillPoint { kBeforeRecord, kTornRecord, kAfterRecord };

class MailImportKillTest : public MailImportTest, public ::testing::WithParamInterface<KillPoint> {};

void die_at_third(const char* text) {
  if (strcmp(text, "Inserting Msg # 3") != 0) return;
  write_file("REC.SNAP", std::string(reinterpret_cast<const char*>(&mailbox.rec), kMailRecordSize));
  _exit(0);
}

TEST_P(MailImportKillTest, SecondRunCompletesWithoutDuplicates) {
  session_files();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    NotifyOps ops{die_at_third, nullptr, nullptr, nullptr};
    notify_install(&ops);
    captures_import();
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(items().size(), 2u);

  std::string record = read_file("REC.SNAP");
  std::string dat = read_file("EMAIL.DAT");
  if (GetParam() == kTornRecord) write_file("EMAIL.DAT", dat + record.substr(0, 300));
  if (GetParam() == kAfterRecord) write_file("EMAIL.DAT", dat + record);   // the counter not yet raised

  // The next start finds the import cut off and finishes it.
  mailbox_reset();
  import_reset();
  save_number_init();
  mailbox_startup();
  EXPECT_EQ(captures_waiting(), 1);
  EXPECT_EQ(captures_finish(), 0);
  EXPECT_EQ(captures_waiting(), 0);

  auto recs = items();
  ASSERT_EQ(recs.size(), 6u);
  const char* subjects[] = {"Lunch plans", "Report", "Hello from the net",
                            "Fax MailDrop from 555-1234", "FAX MAILDROP text page",
                            "File that never came"};
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(int(recs[i].number), int(i + 1));
    EXPECT_STREQ(recs[i].subject, subjects[i]);
    EXPECT_EQ(stored_text(recs[i]).substr(0, 5), "From:");
  }
  EXPECT_STREQ(recs[2].file_name, "SAV0001.BIN");
  EXPECT_EQ(read_file("SAV0001.BIN"), kBinary);
  EXPECT_STREQ(recs[3].file_name, "SAV0002.BIN");
  EXPECT_EQ(email_records()[0].done_number, 6);
}

INSTANTIATE_TEST_SUITE_P(Points, MailImportKillTest,
                         ::testing::Values(kBeforeRecord, kTornRecord, kAfterRecord));

// What an import leaves behind: the items, EMAIL.TXT and the save files.
struct Outcome {
  std::vector<mail_record> items;
  std::string txt;
  std::map<std::string, std::string> saves;
};

Outcome outcome() {
  Outcome o;
  o.items = email_records();
  o.items.erase(o.items.begin());
  o.txt = read_file("EMAIL.TXT");
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (name.rfind("SAV", 0) == 0) o.saves[name] = read_file(name);
  }
  return o;
}

bool same_records(const std::vector<mail_record>& a, const std::vector<mail_record>& b) {
  return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(mail_record)) == 0);
}

class MailImportFaultTest : public MailImportTest, public ::testing::WithParamInterface<FileFault> {
 protected:
  // The directory as a session leaves it, and the program as it starts.
  void fresh() {
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      if (e.path().filename() != "fakepip") std::filesystem::remove(e.path());
    }
    restart();
    session_files();
  }
  void restart() {
    notify_reset();
    mailbox_reset();
    sig_table_reset();
    import_reset();
    save_number_init();
    mailbox_startup();
  }
};

TEST_P(MailImportFaultTest, EveryFailureLeavesTheMailboxWholeAndTheNextImportFinishes) {
  fresh();
  captures_import();
  const Outcome clean = outcome();
  ASSERT_EQ(clean.items.size(), 6u);
  ASSERT_EQ(clean.saves.size(), 4u);   // a file, a FAX and its two pages
  const std::string capture = read_file("mail.tmp");

  int stopped = 0;
  int runs = fault_loop(
      GetParam(), [&] { fresh(); }, [&] { captures_import(); },
      [&](bool fired) {
        Outcome now = outcome();
        EXPECT_EQ(read_file("mail.tmp"), capture);
        if (strcmp(notify_last_status(), "The rest is imported at the next start") == 0) {
          stopped++;
          EXPECT_TRUE(fired);
          EXPECT_GE(notify_beep_count(), 2);
          // The messages stored are the first ones, whole; EMAIL.TXT holds
          // their texts and nothing after them (a disk that refuses every
          // write cannot be cut back: the next run does that).
          size_t k = now.items.size();
          ASSERT_LE(k, clean.items.size());
          EXPECT_TRUE(same_records(now.items, {clean.items.begin(), clean.items.begin() + long(k)}));
          size_t end = k == 0 ? 2 : size_t(clean.items[k - 1].text_offset + clean.items[k - 1].text_length);
          EXPECT_EQ(now.txt.substr(0, end), clean.txt.substr(0, end));
          if (!GetParam().persist) {
            EXPECT_EQ(now.txt.size(), end);
          }
          // The program starts again and finishes the import before the
          // menu, even when not even the first mark could be written (a
          // close that failed after the last mark finds nothing waiting).
          restart();
          if (captures_waiting()) {
            EXPECT_EQ(captures_finish(), 0);
          }
          EXPECT_EQ(captures_waiting(), 0);
          now = outcome();
        } else {
          EXPECT_STREQ(notify_last_status(), "Processing SIG files...");
        }
        EXPECT_TRUE(same_records(now.items, clean.items));
        EXPECT_EQ(now.txt, clean.txt);
        EXPECT_EQ(now.saves, clean.saves);
      });
  EXPECT_GT(stopped, 20);   // the writes of every message failed in turn
  EXPECT_GT(runs, stopped);
}

INSTANTIATE_TEST_SUITE_P(Faults, MailImportFaultTest,
                         ::testing::Values(FileFault{kFaultWrites, 0, EIO, false},
                                           FileFault{kFaultWrites, 0, ENOSPC, true}),
                         [](const auto& info) { return info.param.persist ? "DiskFull" : "OneFailure"; });

TEST_F(MailImportTest, AFailedWriteIsReportedAndTheCaptureImportedLater) {
  session_files();
  faults_install(FileFault{fault_op(kDosWrite), 1, ENOSPC, true});
  captures_import();
  faults_remove();
  EXPECT_EQ(notify_beep_count(), 2);
  EXPECT_STREQ(notify_last_status(), "The rest is imported at the next start");
  EXPECT_EQ(items().size(), 0u);
  EXPECT_EQ(read_file("EMAIL.TXT"), "\r\n");
  EXPECT_TRUE(file_exists("TMP1.BIN"));
  EXPECT_EQ(captures_waiting(), 1);
  // The held message says what failed and why.
  NotifyOps ops{[](const char* text) { if (strncmp(text, "Import stopped", 14) == 0) write_file("shown.txt", text); },
                nullptr, nullptr, nullptr};
  faults_install(FileFault{fault_op(kDosRename), 1, EACCES});
  notify_install(&ops);
  mailbox_reset();
  import_reset();
  mailbox_startup();
  import_flags.mail_expected = 1;
  captures_import();
  notify_reset();
  faults_remove();
  EXPECT_EQ(read_file("shown.txt"), "Import stopped: TMP1.BIN: Permission denied");
  EXPECT_EQ(items().size(), 2u);
  EXPECT_TRUE(file_exists("TMP1.BIN"));
  // A file the user names waits until the capture is all in.
  write_file("user.txt", "From: ME\r\nTo: YOU\r\nSubj: mine\r\nbody\r\n");
  EXPECT_EQ(mail_file_load("user.txt"), 0);
  EXPECT_EQ(captures_waiting(), 0);
  auto recs = items();
  ASSERT_EQ(recs.size(), 7u);
  EXPECT_STREQ(recs[5].subject, "File that never came");
  EXPECT_STREQ(recs[6].subject, "mine");
}

TEST_F(MailImportTest, HostileCaptureLosesNothingAndStaysInBounds) {
  write_file("EMAIL.TXT", "\r\nearlier text\r\n-*-\r\n");
  std::string junk;
  for (int i = 0; i < 768; i++) junk += char(i & 0xFF);
  std::string cap = std::string(5000, 'A') + "\r\n" + junk + "\r\n" +
                    "From: " + std::string(300, 'N') + " 1-DEC-2026\r\n" +
                    "To: " + std::string(200, 'T') + "\r\n" +
                    "Subj: " + std::string(200, 'S') + "\r\n" + junk + std::string(1000, '\0') +
                    "\r\nMAIL> MOV/ALL MAIL\r\n";
  write_file("hostile.txt", cap);
  ASSERT_EQ(mail_file_load("hostile.txt"), 0);
  auto recs = items();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(strlen(recs[0].from_id), 12u);
  EXPECT_EQ(strlen(recs[0].to_id), 12u);
  EXPECT_LE(strlen(recs[0].subject), 40u);
  std::string txt = read_file("EMAIL.TXT");
  EXPECT_EQ(txt.substr(0, 21), "\r\nearlier text\r\n-*-\r\n");
  EXPECT_EQ(size_t(recs[0].text_offset + int(recs[0].text_length)), txt.size());
  EXPECT_NE(stored_text(recs[0]).find(std::string(1000, '\0')), std::string::npos);
}

TEST_F(MailImportTest, MissingInputsAreReported) {
  import_flags.mail_expected = 1;
  captures_import();
  EXPECT_EQ(notify_beep_count(), 2);
  EXPECT_EQ(import_flags.mail_expected, 0);
  EXPECT_EQ(mail_file_load("nothere.txt"), 1);
  EXPECT_STREQ(notify_last_status(), " File not found.");
  import_flags.disk_full = 1;
  session_files();
  captures_import();
  EXPECT_STREQ(notify_last_status(), "You are out of disk space! (Press any key)");
  EXPECT_EQ(items().size(), 0u);
}

TEST_F(MailImportTest, MissingFaxConverterKeepsTheFax) {
  setenv("ORVIK_PIP", "/nonexistent/PIP", 1);
  write_file("fax.txt", "From: EFOX 10-DEC-2026 12:00\r\nTo: ME\r\nSubj: Fax MailDrop\r\nMAIL> EXT/NOH TT:\r\n");
  write_file("TMP1.BIN", kBinary);
  ASSERT_EQ(mail_file_load("fax.txt"), 0);
  auto recs = items();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_STREQ(recs[0].file_name, "SAV0001.BIN");
  EXPECT_EQ(int(recs[0].attachment), 1);
  EXPECT_EQ(read_file("SAV0001.BIN"), kBinary);
}

TEST_F(MailImportTest, SaveNumberFromExistingSaveFiles) {
  struct {
    std::vector<const char*> files;
    int number;
  } cases[] = {
      {{}, 0},
      {{"SAV0003.BIN", "sav0010.bin", "SAV0002.BIN"}, 10},
      {{"SAV0001.BIN", "SAV0001.BIN.x", "SAV0999.TXT", "SAVX.BIN"}, 1},
  };
  for (auto& c : cases) {
    for (const char* f : c.files) write_file(f, "x");
    save_number_init();
    EXPECT_EQ(save_number, c.number);
    for (const char* f : c.files) remove(f);
  }
  // A FAX skips numbers whose pages are there already.
  write_file("SAV0001.001", "old page");
  write_file("fax.txt", "From: EFOX\r\nTo: ME\r\nSubj: fax maildrop\r\nMAIL> EXT/NOH TT:\r\n");
  write_file("TMP1.BIN", kBinary);
  save_number_init();
  ASSERT_EQ(mail_file_load("fax.txt"), 0);
  EXPECT_STREQ(items()[0].file_name, "SAV0002.BIN");
  EXPECT_EQ(read_file("SAV0001.001"), "old page");
}

}  // namespace
