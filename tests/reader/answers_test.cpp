// What the reader hands on: replies and private replies to the composer,
// a message written to a file, catalog entries marked for download.
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "kit/kit.h"
#include "reader/reader.h"
#include "shell/reader_items.h"
#include "store/forums.h"
#include "store/mailbox.h"
#include "tests/reader/reader_fixture.h"

namespace {

const std::vector<Msg> kForum = {
    {101, "10-DEC-2026", "General", "Welcome", "SYSOP", "ALL", "Hello all.\nSecond line."},
    {102, "11-DEC-2026", "Hardware", "Disk drives", "ALICE", "ALL", "Which drive?"},
};

class Answers : public ReaderTest {
 protected:
  static mail_record item(int number) {
    EXPECT_EQ(mail_find_number(number), 0) << number;
    return mailbox.rec;
  }
};

}  // namespace

// ALT-F9 quotes the message after its first five lines between ".LT" and
// ".EL", each line behind ">", into a forum reply to its number; F10 is
// plain mail to the author.  "TMPTXT.$$$" is gone afterwards.
TEST_F(Answers, ReplyWithQuotingAndPrivateReply) {
  start(kForum);
  keys("<Enter><Alt-F9><Enter>Agreed.<Esc>y" "<F10>Thanks.<Esc>yn<Esc>");
  read_marker_action(0);
  mail_record reply = item(1);
  EXPECT_EQ(int(reply.kind), int(kKindForum));
  EXPECT_EQ(int32_t(reply.reply_to), 101);
  EXPECT_STREQ(reply.to_id, "SYSOP");
  EXPECT_STREQ(reply.subject, "Welcome");
  EXPECT_STREQ(reply.status, "General");
  EXPECT_EQ(read_file("M1.mai"), ".LT\r\n>Hello all.\r\n>Second line.\r\n.EL\r\nAgreed.\r\n\x1a");
  mail_record mail = item(2);
  EXPECT_EQ(int(mail.kind), int(kKindMail));
  EXPECT_STREQ(mail.to_id, "SYSOP");
  EXPECT_STREQ(mail.subject, "Welcome");
  EXPECT_FALSE(file_exists(kReaderText));
}

// P prints the message through the print command (from the directory it
// opens the message first) and leaves no "TMPTXT.$$$" behind.
TEST_F(Answers, Print) {
  start(kForum);
  write_file("printer", "#!/bin/sh\ncat \"$1\" >> printed.txt\n");
  ASSERT_EQ(system("chmod +x printer"), 0);
  setenv("ORVIK_PRINT", (dir_ + "/printer").c_str(), 1);
  keys("p<Esc>");
  read_marker_action(0);
  unsetenv("ORVIK_PRINT");
  EXPECT_EQ(read_file("printed.txt"),
            "\r\n101 10-DEC-2026 General 10:00\r\nWelcome\r\nFrom: SYSOP  To: ALL\r\n\r\nHello all.\r\nSecond line.\r\n-*-\r\n");
  EXPECT_FALSE(file_exists(kReaderText));
}

// W appends the message's lines to the file named; a second time adds them again.
TEST_F(Answers, WriteToFile) {
  start(kForum);
  keys("<Down><Enter>wout.txt<Enter><Alt-W>out.txt<Enter><Esc>");
  read_marker_action(0);
  std::string one =
      "\r\n102 11-DEC-2026 Hardware 10:00\r\nDisk drives\r\nFrom: ALICE  To: ALL\r\n\r\nWhich drive?\r\n-*-\r\n";
  EXPECT_EQ(read_file("out.txt"), one + one);
}

// A group entry: not all of it, members 2 and 4 chosen, gives the
// selection "0101" with the request; a name that cannot be written, or no
// member chosen, queues nothing.
TEST_F(Answers, GroupDownloadMark) {
  start();
  write_file("PC.DBS", kCatalog);
  keys("<Down><Down><F9>n" "nyny" "games.zip<Enter><Esc>");
  browse_database_action(0);
  mail_record r = item(1);
  EXPECT_EQ(int(r.kind), int(kKindDownload));
  EXPECT_STREQ(r.address, "0101");
  EXPECT_STREQ(r.date, "Group");
  EXPECT_STREQ(r.from_id, "ALICE");
  EXPECT_STREQ(r.to_id, "ALL");
  EXPECT_STREQ(r.status, "GAM");
  EXPECT_STREQ(r.subject, "PACK.ZIP  Game pack");
  EXPECT_STREQ(r.file_name, "games.zip");
  EXPECT_EQ(int(r.sig_index), 0);
  EXPECT_FALSE(file_exists(kReaderText));

  keys("<Down><Down><F9>y" "all.zip<Enter><Esc>");   // all of them
  browse_database_action(0);
  EXPECT_STREQ(item(2).address, "1111");

  int beeps = kit_beep_count();
  keys("<Down><Down><F9>nnnnn<Esc>");   // no member: a beep, nothing marked
  browse_database_action(0);
  keys("<F9>no/such/dir/x.zip<Enter><Esc>");
  browse_database_action(0);
  EXPECT_EQ(kit_beep_count() - beeps, 3);   // the group's bell, none chosen, the bad name
  EXPECT_NE(mail_find_number(3), 0);
}

// R on a single file: its size is the request's date.
TEST_F(Answers, FileDownloadMark) {
  start();
  write_file("PC.DBS", kCatalog);
  keys("<Dump><Enter>r<Dump>ed.zip<Enter><Esc>");
  browse_database_action(0);
  mail_record r = item(1);
  EXPECT_STREQ(r.date, "12345");
  EXPECT_STREQ(r.address, "");
  EXPECT_STREQ(r.file_name, "ed.zip");
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 2u);
  expect_golden(screens[0], "database_directory");
  EXPECT_NE(screens[1].find("[F9] to Download EDITOR.ZIP  A small editor (12345 bytes)"), std::string::npos);
}
