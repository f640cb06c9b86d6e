// tests/store/forum_import_test.cpp -- forum, topic-list and catalog
// captures into the SIG's files, and the purge, zap and erase of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/import_mark.h"
#include "store/sigs.h"
#include "tests/store/store_fixture.h"
#include "tests/support/file_faults.h"

namespace {

constexpr int kPc = 1;   // the SIG the captures belong to; SIG 0 is another

class ForumImport : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    clock_use_manual(0);
    install("AMIGA Users", {});
    install("PC Compatibles", {"General", "Hardware", "Software"});
    cfg->SessionFlags = kSigMaster;
    current_sig = kPc;
    ASSERT_EQ(sig_record_load(), 0);
  }
  void TearDown() override {
    faults_remove();
    clock_use_real();
    StoreTest::TearDown();
  }

  void install(const char* name, std::initializer_list<const char*> topics) {
    int i = cfg->SigCount;
    field_set(cfg->SigName[i], sizeof cfg->SigName[i], name, 19);
    current_sig = i;
    sig_install();
    cfg->SigCount++;
    for (const char* t : topics) topic_add(t);
    sig_record_save();
  }

  sig_record stored_record(int sig) {
    std::string bytes = read_file("SIGS.DAT");
    sig_record r{};
    memcpy(&r, bytes.data() + size_t(sig) * kSigRecordSize, sizeof r);
    return r;
  }
};

std::string crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The three messages of forum_read.cap as the forum file holds them.
const std::string kStored = crlf(
    "\n"
    "108 17-DEC-2026 Software 10:17\nRE: Editors (Re: Msg 104)\nFrom: BOB  To: ALICE\n\nI use the red one.\n-*-\n\n"
    "109 18-DEC-2026 Hardware 10:18\nMice\nFrom: ALICE  To: ALL\n\nTwo buttons.\n-*-\n\n"
    "110 18-DEC-2026 General 11:00\nPrinters?\nFrom: SYSOP  To: ALL\n\nAny?\n-*-\n\n");

// From the last prompt before the first separator: the line before the
// prompts is not a message, a header on the prompt's own line is one.
TEST_F(ForumImport, MessagesFromTheStartSearchOnWithSlotsAndSeparators) {
  write_file("PC.TMP", fixture("forum_read.cap"));
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
  EXPECT_EQ(read_file("PC.FRM"), kStored);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);
  EXPECT_EQ(int(cfg->SigHighMsg[kPc]), 1);
  EXPECT_EQ(int(cfg->SigNewCount[0]), 0);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_STREQ(notify_last_status(), "Appending PC Compatibles Message File...");
}

// Captures with nothing to import: the forum file is not made.
TEST_F(ForumImport, NothingBeforeAPromptAndItsSeparator) {
  const char* const captures[] = {
      "PC Compatibles FORUM> READ NEW NS\r\nNo new messages.\r\nPC Compatibles FORUM> ",   // no separator
      "108 17-DEC-2026 Software 10:17\r\nSubject\r\nFrom: A  To: B\r\n-*-\r\n",           // no prompt
      "",
  };
  for (const char* capture : captures) {
    SCOPED_TRACE(capture);
    write_file("PC.TMP", capture);
    EXPECT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
    EXPECT_FALSE(file_exists("PC.FRM"));
    EXPECT_EQ(int(cfg->SigNewCount[kPc]), 0);
  }
}

// A listing cut off and read again: the messages the forum file holds are
// passed over, the one the capture breaks off is not kept.
TEST_F(ForumImport, ReadAgainAfterACutOffListingStoresEachMessageOnce) {
  std::string cut = fixture("forum_read.cap");
  cut = cut.substr(0, cut.find("Two buttons."));   // 108 whole, 109 broken off
  write_file("PC.TMP", cut);
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
  EXPECT_EQ(read_file("PC.FRM"), kStored.substr(0, kStored.find("109 ")));
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 1);

  write_file("PC.TMP", fixture("forum_read.cap"));
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
  std::string frm = read_file("PC.FRM");
  EXPECT_EQ(frm, kStored.substr(0, kStored.find("109 ")) + "\r\n" + kStored.substr(kStored.find("109 ")));
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);

  // Read a third time: nothing new, and the file does not grow.
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);   // a capture imported whole is not read again
  write_file("PC.TMP", fixture("forum_read.cap") + "\r\n");
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
  EXPECT_EQ(read_file("PC.FRM"), frm);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);
}

// A run cut off after writing part of a capture (the program stopped) is
// undone and done again by the next.
TEST_F(ForumImport, ARunCutOffIsDoneAgainWhole) {
  write_file("PC.FRM", "\r\nOLD\r\n-*-\r\n\r\n");
  write_file("PC.TMP", fixture("forum_read.cap"));
  ImportMark mark{};
  FILE* in = dos_fopen("PC.TMP", "rb");
  ASSERT_EQ(import_mark_start(&mark, "PC.TMP", in, dos_file_size("PC.FRM")), kMarkFresh);
  fclose(in);
  write_file("PC.FRM", read_file("PC.FRM") + "\r\n108 17-DEC-2026 Software 10:17\r\nRE: Ed");
  ASSERT_EQ(forum_capture_append(kPc, "PC.TMP", false), 0);
  EXPECT_EQ(read_file("PC.FRM"), "\r\nOLD\r\n-*-\r\n\r\n" + kStored);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);
}

// Every write, sync, truncate, close, rename and remove failing in turn:
// the run either stores the capture whole or leaves the forum file and the
// count as they were, and the capture stays; the next run completes it.
TEST_F(ForumImport, AFailedWriteLeavesTheForumFileAsItWas) {
  const std::string before = "\r\nOLD\r\n-*-\r\n\r\n";
  int runs = fault_loop(
      FileFault{},
      [&] {
        remove(kImportMark);
        write_file("PC.FRM", before);
        write_file("PC.TMP", fixture("forum_read.cap"));
        cfg->SigNewCount[kPc] = 0;
        import_flags.sig_forum_captured[kPc] = 1;
      },
      [&] { sig_captures_load(); },
      [&](bool fired) {
        std::string frm = read_file("PC.FRM");
        if (!file_exists("PC.TMP")) {
          EXPECT_EQ(frm, before + kStored);
          EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);
          return;
        }
        EXPECT_TRUE(fired);
        EXPECT_TRUE(frm == before || frm == before + kStored) << frm;
        EXPECT_EQ(int(cfg->SigNewCount[kPc]), frm == before ? 0 : 3);
        sig_captures_load();
        EXPECT_FALSE(file_exists("PC.TMP"));
        EXPECT_EQ(read_file("PC.FRM"), before + kStored);
      });
  EXPECT_GT(runs, 5);
}

// The capture plus 6000 bytes must be free.
TEST_F(ForumImport, DiskRoomOfExactlySixThousandBytesMore) {
  write_file("PC.TMP", fixture("forum_read.cap"));
  long size = dos_file_size("PC.TMP");
  faults_install(FileFault{});
  faults_free_space(uint64_t(size) + 5999);
  import_flags.sig_forum_captured[kPc] = 1;
  sig_captures_load();
  EXPECT_FALSE(file_exists("PC.FRM"));
  EXPECT_TRUE(file_exists("PC.TMP"));
  EXPECT_EQ(notify_beep_count(), 1);

  faults_free_space(uint64_t(size) + 6000);
  sig_captures_load();
  EXPECT_EQ(read_file("PC.FRM"), kStored);
  EXPECT_FALSE(file_exists("PC.TMP"));

  // Both files count; a missing one counts 0.
  write_file("PC.DMP", "12345");
  faults_free_space(uint64_t(dos_file_size("PC.FRM")) + 5 + 5999);
  EXPECT_EQ(disk_room_for("PC.FRM", "PC.DMP"), 1);
  EXPECT_EQ(disk_room_for("PC.FRM", "MISSING.DMP"), 0);
  faults_free_space(uint64_t(dos_file_size("PC.FRM")) + 5 + 6000);
  EXPECT_EQ(disk_room_for("PC.FRM", "PC.DMP"), 0);
}

TEST_F(ForumImport, AForumCaptureLeftOverIsFinishedAtTheNextStart) {
  write_file("PC.TMP", fixture("forum_read.cap"));
  EXPECT_EQ(captures_waiting(), 1);
  EXPECT_EQ(captures_finish(), 0);
  EXPECT_EQ(captures_waiting(), 0);
  EXPECT_EQ(read_file("PC.FRM"), kStored);
  EXPECT_FALSE(file_exists("PC.TMP"));
}

std::string topic_list(int n) {
  std::string text = "SET-FORUM> show\r\nTopics selected in the PC Compatibles Forum:\r\n";
  for (int i = 1; i <= n; i++) text += "Topic number " + std::to_string(i) + " is long\r\n";
  return text + "SET-FORUM> /WID 78\r\nPC Compatibles FORUM> ex\r\n";
}

TEST_F(ForumImport, ATopicListOfTwentyKeepsTheFirstSixteen) {
  cfg->SigFlags[kPc] = kSigTopicList;
  write_file("PC.TPC", topic_list(20));
  sig_captures_load();
  sig_record r = stored_record(kPc);
  EXPECT_EQ(r.topic_count, 16);
  EXPECT_STREQ(r.topic_name[0], "Topic number 1 is l");   // 19 characters
  EXPECT_STREQ(r.topic_name[15], "Topic number 16 is ");
  EXPECT_EQ(r.topic_read[15], 1);
  EXPECT_EQ(r.topic_update[15], 1);
  EXPECT_EQ(int(cfg->SigFlags[kPc] & kSigTopicList), 0);
  EXPECT_TRUE(file_exists("PC.TPC"));   // DeleteAfterImport is 0

  // A capture without the list (cut off before it) leaves the table and
  // the bit.
  cfg->SigFlags[kPc] = kSigTopicList;
  cfg->DeleteAfterImport = 1;
  write_file("PC.TPC", "PC Compatibles FORUM> show\r\nNo topics here\r\n");
  sig_captures_load();
  EXPECT_EQ(stored_record(kPc).topic_count, 16);
  EXPECT_NE(int(cfg->SigFlags[kPc] & kSigTopicList), 0);
  EXPECT_FALSE(file_exists("PC.TPC"));
}

TEST_F(ForumImport, DateComparison) {
  struct Case {
    const char *reference, *date, *time;
    int not_newer;
  };
  const Case cases[] = {
      {"05-DEC-2026 10:15", "05-DEC-2026", "10:15", 1},   // the same minute
      {"05-DEC-2026 10:15", "05-DEC-2026", "10:16", 0},
      {"05-DEC-2026 10:15", "05-DEC-2026", "09:59", 1},
      {"05-DEC-2026 10:15", "06-NOV-2026", "23:00", 1},
      {"05-DEC-2026 10:15", "01-JAN-2027", "00:00", 0},
      {"5-DEC-2026", "05-DEC-2026", "00:00", 1},           // a date set by hand
      {"5-DEC-2026", "05-DEC-2026", "00:01", 0},
      {"", "01-JAN-1990", "00:00", 0},                     // no reference
      {"0--2000", "01-JAN-1990", "00:00", 0},              // the entire directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " / " + c.date + " " + c.time);
    reference_date_set(c.reference);
    EXPECT_EQ(date_is_not_newer(c.date, c.time), c.not_newer);
  }
}

// Software's first entry is newer than its date: the topic is taken and
// dated anew; Hardware's first entry is of the same minute: nothing; GAM
// is no topic of the SIG: everything.
const std::string kNewEntries = crlf(
    "\n"
    "\nTopic: SOF\nName: EDITOR.ZIP  A small editor\nType: Binary\nDate: 5-DEC-2026 10:15  by ALICE\n"
    "Size: 12345\nAn editor for everyone.\n-*-\n"
    "Name: OLD.ZIP  An older file\nType: Binary\nDate: 1-DEC-2026 09:00  by BOB\nSize: 100\nOlder.\n-*-\n"
    "\nTopic: GAM\nName: CHESS.ZIP  Chess\nType: Binary\nDate: 2-DEC-2026 08:00  by BOB\nSize: 300\nChess.\n-*-\n");

TEST_F(ForumImport, CatalogTopicsOnlyWhenNewerThenBeforeTheOldCatalog) {
  topic_set_date(1, "03-DEC-2026 08:00");   // Hardware
  topic_set_date(2, "01-DEC-2026 09:00");   // Software
  write_file("PC.DB", fixture("catalog.cap"));
  import_flags.sig_db_captured[kPc] = 1;
  sig_captures_load();
  EXPECT_EQ(read_file("PC.DBS"), kNewEntries);
  EXPECT_FALSE(file_exists("PC.DB"));
  EXPECT_FALSE(file_exists("PC.DMP"));
  sig_record r = stored_record(kPc);
  EXPECT_STREQ(r.topic_date[2], "05-DEC-2026 10:15");
  EXPECT_STREQ(r.topic_date[1], "03-DEC-2026 08:00");

  // The next catalog goes before the old one; the Software entries are no
  // longer newer.
  std::string more = fixture("catalog.cap");
  more.replace(more.find("DBASES:GAM"), 10, "DBASES:GEN");
  write_file("PC.DB", more);
  sig_captures_load();
  std::string general = kNewEntries.substr(kNewEntries.find("\r\nTopic: GAM"));
  general.replace(general.find("GAM"), 3, "GEN");
  EXPECT_EQ(read_file("PC.DBS"), "\r\n" + general + "\r\n" + kNewEntries);
  EXPECT_STREQ(stored_record(kPc).topic_date[0], "02-DEC-2026 08:00");
}

// A failing write or rename leaves the catalog and the topic dates as they
// were; the capture stays for the next run.
TEST_F(ForumImport, AFailedCatalogMergeLeavesTheOldCatalog) {
  int runs = fault_loop(
      FileFault{},
      [&] {
        remove(kImportMark);
        remove("PC.DMP");
        write_file("PC.DBS", "\r\nOLD ENTRY\r\n-*-\r\n");
        write_file("PC.DB", fixture("catalog.cap"));
        topic_set_date(1, "03-DEC-2026 08:00");
        topic_set_date(2, "01-DEC-2026 09:00");
        import_flags.sig_db_captured[kPc] = 1;
      },
      [&] { sig_captures_load(); },
      [&](bool fired) {
        std::string dbs = read_file("PC.DBS");
        if (file_exists("PC.DB")) {
          EXPECT_TRUE(fired);
          EXPECT_TRUE(dbs == "\r\nOLD ENTRY\r\n-*-\r\n" || dbs == kNewEntries + "\r\n\r\nOLD ENTRY\r\n-*-\r\n") << dbs;
          if (dbs == "\r\nOLD ENTRY\r\n-*-\r\n") {
            EXPECT_STREQ(stored_record(kPc).topic_date[2], "01-DEC-2026 09:00");
          }
        } else {
          EXPECT_EQ(dbs, kNewEntries + "\r\n\r\nOLD ENTRY\r\n-*-\r\n");
          EXPECT_STREQ(stored_record(kPc).topic_date[2], "05-DEC-2026 10:15");
        }
      });
  EXPECT_GT(runs, 5);
}

// A user's file: "Topic:" lines of an exported catalog switch topics, the
// file itself stays.
TEST_F(ForumImport, UserFilesAreImportedAndKept) {
  write_file("saved.cap", fixture("forum_read.cap"));
  EXPECT_EQ(forum_file_load("saved.cap"), 0);
  EXPECT_EQ(read_file("PC.FRM"), kStored);
  EXPECT_TRUE(file_exists("saved.cap"));
  cfg->SigNewCount[kPc] = 1;   // two of the three read since
  EXPECT_EQ(forum_file_load("saved.cap"), 0);
  EXPECT_STREQ(notify_last_status(), "This file was imported before.");
  EXPECT_EQ(read_file("PC.FRM"), kStored);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 1);
  EXPECT_EQ(forum_file_load("nothere.cap"), 1);
  EXPECT_STREQ(notify_last_status(), " File not found.");

  write_file("export.txt", crlf("DBASES:SOF>\n-*-\nTopic: HAR\nName: A.ZIP  a\nDate: 9-DEC-2026 10:00 by X\nA.\n-*-\n"));
  EXPECT_EQ(catalog_file_load("export.txt"), 0);
  EXPECT_EQ(read_file("PC.DBS"), crlf("\n\nTopic: HAR\nName: A.ZIP  a\nDate: 9-DEC-2026 10:00 by X\nA.\n-*-\n"));
  EXPECT_TRUE(file_exists("export.txt"));
}

TEST_F(ForumImport, FileNamesFromTheFirstWordOfTheName) {
  struct Case {
    const char* name;
    const char* file;   // "" refused
  };
  const Case cases[] = {{"PC Compatibles", "PC.FRM"}, {"IBMPRO", "IBMPRO.FRM"}, {"", ""},
                        {"../etc x", ""},         {".. up", ""},           {"a/b", ""},
                        {"tab\there", ""}};
  for (const Case& c : cases) {
    field_set(cfg->SigName[5], sizeof cfg->SigName[5], c.name, 19);
    char out[32];
    EXPECT_EQ(sig_file_name(5, "FRM", out, sizeof out), c.file[0] ? 0 : 1) << c.name;
    EXPECT_STREQ(out, c.file) << c.name;
  }
  // A forum capture must not be the program's own capture.
  for (const char* name : {"Mail Order", "session x", "FTP"}) {
    field_set(cfg->SigName[5], sizeof cfg->SigName[5], name, 19);
    char out[32];
    EXPECT_EQ(sig_file_name(5, "TMP", out, sizeof out), 1) << name;
    EXPECT_EQ(sig_file_name(5, "FRM", out, sizeof out), 0) << name;
  }
}

// Slots: unread (CR), read 2, saved 1, deleted 4.
const std::string kFour = crlf(
    "\n1 A\nbody a\n-*-\n"
    "\x02\n2 B\nbody b\n-*-\n"
    "\x01\n3 C\n-*-xxxxx not a separator\n-*-\n"
    "\x04\n4 D\nbody d\n-*-\n"
    "\n5 E\n-*-\n");

TEST_F(ForumImport, PurgeDropsDeletedZapAlsoRead) {
  struct Case {
    int mode;
    std::string kept;
  };
  const Case cases[] = {
      {0, crlf("\n1 A\nbody a\n-*-\n\x02\n2 B\nbody b\n-*-\n\x01\n3 C\n-*-xxxxx not a separator\n-*-\n\n5 E\n-*-\n")},
      {1, crlf("\n1 A\nbody a\n-*-\n\x01\n3 C\n-*-xxxxx not a separator\n-*-\n\n5 E\n-*-\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    write_file("PC.FRM", kFour);
    cfg->SigDiskPtr[kPc] = 77;
    EXPECT_EQ(forum_purge("PC.FRM", c.mode), 0);
    EXPECT_EQ(read_file("PC.FRM"), c.kept);
    EXPECT_EQ(int(cfg->SigDiskPtr[kPc]), 0);
    EXPECT_FALSE(file_exists(kPurgeWork));
  }
}

// A purge that fails anywhere leaves the whole old file, and no room for
// the copy leaves it too.
TEST_F(ForumImport, APurgeNeverLeavesAnIncompleteCopy) {
  std::string purged = kFour;
  purged.erase(purged.find("\x04"), purged.find("\r\n\r\n5 E") + 2 - purged.find("\x04"));
  int runs = fault_loop(
      FileFault{}, [&] { write_file("PC.FRM", kFour); }, [&] { forum_purge("PC.FRM", 0); },
      [&](bool fired) {
        std::string frm = read_file("PC.FRM");
        EXPECT_TRUE(frm == purged || (fired && frm == kFour)) << frm;
      });
  EXPECT_GT(runs, 3);
  faults_install(FileFault{});
  faults_free_space(uint64_t(kFour.size()) + 5999);
  write_file("PC.FRM", kFour);
  EXPECT_EQ(forum_purge("PC.FRM", 0), 1);
  EXPECT_EQ(read_file("PC.FRM"), kFour);
}

TEST_F(ForumImport, EraseAsksFirst) {
  write_file("PC.FRM", kFour);
  cfg->SigNewCount[kPc] = 2;
  EXPECT_EQ(forum_erase("PC.FRM"), 1);   // the answer is no
  EXPECT_STREQ(notify_last_question(), "Really erase EVERYTHING?");
  EXPECT_TRUE(file_exists("PC.FRM"));
  EXPECT_EQ(notify_beep_count(), 1);
  notify_answer_set(1);
  EXPECT_EQ(forum_erase("PC.FRM"), 0);
  EXPECT_FALSE(file_exists("PC.FRM"));
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 0);
}

TEST_F(ForumImport, AStatusSlotChangesOneByte) {
  write_file("PC.FRM", kFour);
  FILE* f = dos_fopen("PC.FRM", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(status_slot_write(f, 0, kSlotRead), 0);
  // Written through before the file is closed.
  std::string frm = read_file("PC.FRM");
  EXPECT_EQ(frm[0], '\x02');
  EXPECT_EQ(frm.substr(1), kFour.substr(1));
  EXPECT_EQ(status_slot_write(f, -1, kSlotRead), 1);   // the seek fails
  EXPECT_EQ(notify_beep_count(), 2);
  fclose(f);
}

}  // namespace
