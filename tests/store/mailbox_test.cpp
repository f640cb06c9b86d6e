// tests/store/mailbox_test.cpp -- EMAIL.DAT: numbering, crash repair,
// pending items, marking, deleting, requeueing, packing, new items.
#include <algorithm>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/store/store_fixture.h"
#include "tests/support/file_faults.h"

namespace {

using MailboxTest = StoreTest;

TEST_F(MailboxTest, NewMailboxIsOneZeroHeaderAndFirstItemIsOne) {
  EXPECT_EQ(read_file("EMAIL.DAT"), std::string(kMailRecordSize, '\0'));
  EXPECT_EQ(read_file("EMAIL.TXT"), "\r\n");
  EXPECT_EQ(add_item(kKindMail, kStatePending, "PENDING"), 1);
  EXPECT_EQ(add_item(kKindMail, kStatePending, "PENDING"), 2);
  auto recs = email_records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(int(recs[0].number), 0);
  EXPECT_EQ(int(recs[0].done_number), 2);
  EXPECT_EQ(int(recs[2].number), 2);
  // After an append the buffer holds the header, at position 0.
  EXPECT_EQ(int(mailbox.rec.number), 0);
  EXPECT_EQ(mailbox.pos, 0);
}

TEST_F(MailboxTest, HeaderBytesBesideTheCounterAreKept) {
  std::string dat = read_file("EMAIL.DAT");
  dat[300] = 'x';
  write_file("EMAIL.DAT", dat);
  add_item(kKindMail, kStatePending, "PENDING");
  EXPECT_EQ(read_file("EMAIL.DAT")[300], 'x');
}

// A kill between the two writes of an append, or in the middle of the
// record, is repaired when the mailbox is opened next.
struct KillCase {
  const char* name;
  size_t torn_bytes;      // bytes of a half-written record left at the end
  bool record_written;    // the whole record reached the file, the counter not
  int counter_after;
};

class MailboxKillTest : public StoreTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(MailboxKillTest, OpenRepairsAndNumbersStayUnique) {
  const KillCase& c = GetParam();
  add_item(kKindMail, kStatePending, "PENDING");
  add_item(kKindMail, kStatePending, "PENDING");
  std::string dat = read_file("EMAIL.DAT");
  mail_record lost{};
  lost.number = 3;
  field_set(lost.status, sizeof lost.status, "PENDING", 19);
  if (c.record_written) dat.append(reinterpret_cast<const char*>(&lost), kMailRecordSize);
  dat.append(reinterpret_cast<const char*>(&lost), c.torn_bytes);
  write_file("EMAIL.DAT", dat);   // the header still says 2

  // A disk that refuses the repair: the numbers given out stay unique all the same.
  faults_install(FileFault{kFaultWrites, 1, EROFS, true});
  mailbox_reset();
  EXPECT_EQ(mailbox_open(), 0);
  faults_remove();
  EXPECT_EQ(mailbox.last_number, c.counter_after);
  EXPECT_EQ(read_file("EMAIL.DAT"), dat);
  if (c.torn_bytes > 0 || c.record_written) {
    EXPECT_GE(notify_beep_count(), 2);
  }

  mailbox_reset();
  EXPECT_EQ(mailbox_open(), 0);
  auto recs = email_records();
  EXPECT_EQ(read_file("EMAIL.DAT").size() % kMailRecordSize, 0u);
  EXPECT_EQ(recs.size(), c.record_written ? 4u : 3u);
  EXPECT_EQ(int(recs[0].done_number), c.counter_after);
  EXPECT_EQ(mailbox.last_number, c.counter_after);
  EXPECT_EQ(add_item(kKindMail, kStatePending, "PENDING"), c.counter_after + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailboxKillTest,
                         ::testing::Values(KillCase{"counter", 0, true, 3},
                                           KillCase{"torn", 200, false, 2},
                                           KillCase{"both", 17, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailboxTest, TornHeaderOfNewFileBecomesEmptyMailbox) {
  write_file("EMAIL.DAT", std::string(100, '\0'));
  mailbox_reset();
  EXPECT_EQ(mailbox_open(), 0);
  EXPECT_EQ(read_file("EMAIL.DAT"), std::string(kMailRecordSize, '\0'));
}

TEST_F(MailboxTest, DamagedFileIsSetAsideNotOverwritten) {
  std::string junk(kMailRecordSize * 2, 'Z');
  write_file("EMAIL.DAT", junk);
  mailbox_reset();
  EXPECT_EQ(mailbox_open(), 1);
  EXPECT_EQ(read_file("EMAIL.BAD"), junk);
  EXPECT_EQ(read_file("EMAIL.DAT"), std::string(kMailRecordSize, '\0'));
  EXPECT_NE(std::string(notify_last_status()).find("EMAIL.BAD"), std::string::npos);
}

TEST_F(MailboxTest, PackCutOffBeforeRenameIsCompletedOnOpen) {
  add_item(kKindMail, kStatePending, "PENDING");
  std::string dat = read_file("EMAIL.DAT");
  write_file("MAILPACK.TMP", dat);
  remove("EMAIL.DAT");
  mailbox_reset();
  EXPECT_EQ(mailbox_open(), 0);
  EXPECT_EQ(read_file("EMAIL.DAT"), dat);
  EXPECT_FALSE(file_exists("MAILPACK.TMP"));
  EXPECT_EQ(mailbox.last_number, 1);
}

TEST_F(MailboxTest, FindPendingFollowsKindAndSig) {
  add_item(kKindFileMail, kStatePending, "PENDING");          // 1
  add_item(kKindForum, kStatePending, "Topic", 2);            // 2
  add_item(kKindForum, kStatePending, "Topic", 3);            // 3
  add_item(kKindInternet, kStateSent, "SENT");                // 4
  add_item(kKindInternet, kStatePending, "PENDING");          // 5
  add_item(kKindListUpdate, kStatePending, "PENDING", 0, "F.DIS");  // 6
  int deleted = add_item(kKindReserved, kStatePending, "PENDING");  // 7
  ASSERT_EQ(mail_find_number(deleted), 0);
  mail_delete();
  struct {
    int kind, sig, found, number;
  } cases[] = {
      {kKindMail, 0, 1, 1},  {kKindForum, 3, 1, 3}, {kKindForum, 1, 0, 0},
      {kKindInternet, 0, 1, 5}, {kKindListUpdate, 7, 1, 6}, {kKindReserved, 0, 0, 0},
      {kKindUpload, 2, 0, 0},
  };
  EXPECT_EQ(mail_find_list_update("F.DIS"), 1);
  EXPECT_EQ(int(mailbox.rec.number), 6);
  EXPECT_EQ(mail_find_list_update("G.DIS"), 0);
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(mail_find_pending(c.kind, c.sig), c.found);
    if (c.found) {
      EXPECT_EQ(int(mailbox.rec.number), c.number);
    }
  }
}

TEST_F(MailboxTest, CountPendingHonoursSigSwitchesAndStopFlag) {
  cfg->SigFlags[1] = kSigPost | kSigDownload;
  cfg->SigFlags[2] = kSigUpload;
  add_item(kKindMail, kStatePending, "PENDING");
  add_item(kKindFileMail, kStatePending, "PENDING");
  add_item(kKindMail, kStateSent, "SENT");
  add_item(kKindReserved, kStatePending, "PENDING");
  add_item(kKindInternet, kStatePending, "PENDING");
  add_item(kKindListUpdate, kStatePending, "PENDING");
  add_item(kKindForum, kStatePending, "T", 1);
  add_item(kKindForum, kStatePending, "T", 2);     // posting is off in SIG 2
  add_item(kKindDownload, kStatePending, "T", 1);
  add_item(kKindUpload, kStatePending, "T", 2);
  add_item(kKindUpload, kStatePending, "T", 1);    // uploads are off in SIG 1

  mail_count_pending(0);
  const MailCounts& c = mail_counts;
  EXPECT_EQ(c.pending_mail, 2);
  EXPECT_EQ(c.pending_kind1, 1);
  EXPECT_EQ(c.pending_internet, 1);
  EXPECT_EQ(c.pending_lists, 1);
  EXPECT_EQ(c.pending_posts, 1);
  EXPECT_EQ(c.sig_pending_posts[1], 1);
  EXPECT_EQ(c.sig_pending_posts[2], 0);
  EXPECT_EQ(c.pending_downloads, 1);
  EXPECT_EQ(c.sig_pending_downloads[1], 1);
  EXPECT_EQ(c.pending_uploads, 1);
  EXPECT_EQ(c.sig_pending_uploads[2], 1);
  // The uncounted forum item still waits.
  EXPECT_EQ(mail_find_pending(kKindForum, 2), 1);

  mail_count_pending(1);
  EXPECT_EQ(mail_counts.pending_mail, 0);
  EXPECT_EQ(mail_counts.pending_uploads, 0);
}

TEST_F(MailboxTest, MarkSentAndFailedRewriteOnlyTheirRecord) {
  add_item(kKindMail, kStatePending, "PENDING_CC");
  add_item(kKindMail, kStatePending, "PENDING");
  std::string dat = read_file("EMAIL.DAT");
  dat[kMailRecordSize + 250] = 7;   // a reserved byte of item 1
  write_file("EMAIL.DAT", dat);
  ASSERT_EQ(mail_find_pending(kKindMail, 0), 1);
  EXPECT_EQ(mail_mark_sent(0), 0);
  ASSERT_EQ(mail_find_pending(kKindMail, 0), 1);
  EXPECT_EQ(mail_mark_sent(1), 0);
  auto recs = email_records();
  EXPECT_EQ(int(recs[1].state), kStateSent);
  EXPECT_EQ(int(recs[1].done_number), 1);
  // "SENT" over "PENDING_CC": the rest of the field is zero.
  EXPECT_EQ(std::string(recs[1].status, sizeof recs[1].status), std::string("SENT") + std::string(16, '\0'));
  EXPECT_EQ(int(recs[1].reserved[3]), 7);
  EXPECT_EQ(int(recs[2].state), kStateFailed);
  EXPECT_STREQ(recs[2].status, "FAILED");
  EXPECT_EQ(mail_find_pending(kKindMail, 0), 0);

  // The header is never marked.
  mail_read_header();
  EXPECT_EQ(mail_mark_sent(0), 1);
  EXPECT_EQ(notify_beep_count(), 5);
  EXPECT_EQ(int(email_records()[0].state), 0);
}

TEST_F(MailboxTest, DeleteRemovesTheSideFilesOfOutgoingItems) {
  write_file("M1.mai", "x");
  write_file("M1.CC", "x");
  write_file("M2.mai", "x");
  write_file("M2.key", "x");
  write_file("M3.mai", "x");
  add_item(kKindMail, kStatePending, "PENDING_CC");
  add_item(kKindUpload, kStatePending, "Topic");
  add_item(kKindMail, kStateUnread, "UNREAD");   // received: its number's files are not its own
  for (int n = 1; n <= 3; n++) {
    ASSERT_EQ(mail_find_number(n), 0);
    mail_delete();
  }
  EXPECT_FALSE(file_exists("M1.mai"));
  EXPECT_FALSE(file_exists("M1.CC"));
  EXPECT_FALSE(file_exists("M2.mai"));
  EXPECT_FALSE(file_exists("M2.key"));
  EXPECT_TRUE(file_exists("M3.mai"));
  for (int n = 1; n <= 3; n++) EXPECT_EQ(int(email_records()[size_t(n)].state), kStateDeleted);
}

TEST_F(MailboxTest, RequeuePutsAnEditedItemBackInTheQueue) {
  bool closed = false;
  static bool* flag;
  flag = &closed;
  mail_hooks_install({nullptr, nullptr, [] { *flag = true; }});
  add_item(kKindMail, kStateFailed, "FAILED");
  add_item(kKindListUpdate, kStateSent, "SENT", 0, "FRIENDS.DIS");
  ASSERT_EQ(mail_find_number(1), 0);
  mail_requeue("CAROL", "A subject that is certainly longer than forty characters");
  ASSERT_EQ(mail_find_number(2), 0);
  mail_requeue("IGNORED", "ignored");
  auto recs = email_records();
  EXPECT_EQ(int(recs[1].state), kStatePending);
  EXPECT_EQ(int(recs[1].done_number), 0);
  EXPECT_STREQ(recs[1].status, "PENDING");
  EXPECT_STREQ(recs[1].to_id, "CAROL");
  EXPECT_EQ(strlen(recs[1].subject), 40u);
  EXPECT_STREQ(recs[2].to_id, "FRIENDS.DIS");   // a list keeps its name
  EXPECT_STREQ(recs[2].status, "SENT");          // and its status
  EXPECT_EQ(int(recs[2].state), kStatePending);
  EXPECT_TRUE(closed);
}

// One mailbox of every sort of item, packed in each mode.
struct PackCase {
  int mode;
  std::vector<int> kept;   // numbers left
  bool text_emptied;
};

class MailPackTest : public StoreTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(MailPackTest, KeepsWhatTheModeKeeps) {
  const PackCase& c = GetParam();
  write_file("EMAIL.TXT", "\r\nsome received text\r\n-*-\r\n");
  add_item(kKindMail, kStatePending, "PENDING");   // 1
  add_item(kKindMail, kStateSent, "SENT");         // 2
  add_item(kKindMail, kStateFailed, "FAILED");     // 3
  add_item(kKindMail, kStateRead, "READ");         // 4
  add_item(kKindMail, kStateDeleted, "PENDING");   // 5
  add_item(kKindDownload, kStateSent, "T", 1);     // 6
  write_file("M2.MAI", "x");
  write_file("M2.cc", "x");
  write_file("M1.mai", "x");
  ASSERT_EQ(mail_pack(c.mode), 0);
  std::vector<int> numbers;
  auto recs = email_records();
  for (size_t i = 1; i < recs.size(); i++) numbers.push_back(recs[i].number);
  EXPECT_EQ(numbers, c.kept);
  EXPECT_EQ(int(recs[0].done_number), c.kept.empty() ? 0 : c.kept.back());
  EXPECT_EQ(mailbox.last_number, c.kept.back());
  EXPECT_EQ(read_file("EMAIL.TXT") == "\r\n", c.text_emptied);
  bool sent_dropped = std::find(c.kept.begin(), c.kept.end(), 2) == c.kept.end();
  EXPECT_EQ(file_exists("M2.MAI"), !sent_dropped);
  EXPECT_EQ(file_exists("M2.cc"), !sent_dropped);
  EXPECT_TRUE(file_exists("M1.mai"));
  EXPECT_FALSE(file_exists("MAILPACK.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Modes, MailPackTest,
                         ::testing::Values(PackCase{0, {1}, true},
                                           PackCase{1, {1, 4}, false},
                                           PackCase{2, {1, 2, 3, 6}, true}));

TEST_F(MailboxTest, PackKeepsUnreadAndTheirTexts) {
  write_file("EMAIL.TXT", "\r\nkept text\r\n-*-\r\n");
  add_item(kKindMail, kStateRead, "READ");
  add_item(kKindMail, kStateUnread, "UNREAD");
  add_item(kKindMail, kStateSent, "SENT");
  add_item(kKindMail, kStateSent, "SENT");
  ASSERT_EQ(mail_pack(0), 0);
  auto recs = email_records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(int(recs[1].number), 2);
  EXPECT_EQ(read_file("EMAIL.TXT"), "\r\nkept text\r\n-*-\r\n");
  // The numbers of the dropped items at the end are given out again.
  EXPECT_EQ(add_item(kKindMail, kStatePending, "PENDING"), 3);
}

TEST_F(MailboxTest, PackUnderFailingWritesKeepsTheOldMailboxOrMakesTheNewOne) {
  std::string dat, txt;
  int rc = -1;
  int runs = fault_loop(
      FileFault{},
      [&] {
        remove("EMAIL.DAT");
        mailbox_reset();
        mailbox_startup();
        write_file("EMAIL.TXT", "\r\nold text\r\n-*-\r\n");
        add_item(kKindMail, kStatePending, "PENDING");   // 1 stays
        add_item(kKindMail, kStateSent, "SENT");         // 2 goes, with its side file
        add_item(kKindMail, kStateRead, "READ");         // 3 goes
        write_file("M2.MAI", "x");
        dat = read_file("EMAIL.DAT");
        txt = read_file("EMAIL.TXT");
        notify_reset();
      },
      [&] { rc = mail_pack(0); },
      [&](bool fired) {
        EXPECT_FALSE(file_exists("MAILPACK.TMP"));
        if (rc != 0) {
          EXPECT_GE(notify_beep_count(), 2);
        }
        if (read_file("EMAIL.DAT") == dat) {   // the pack did not happen
          EXPECT_TRUE(fired);
          EXPECT_NE(rc, 0);
          EXPECT_EQ(read_file("EMAIL.TXT"), txt);
          EXPECT_TRUE(file_exists("M2.MAI"));
          return;
        }
        auto recs = email_records();
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(int(recs[1].number), 1);
        // Only what follows the new index may have failed: a side file, the
        // empty EMAIL.TXT, the counter.
        if (!fired) {
          EXPECT_EQ(rc, 0);
          EXPECT_FALSE(file_exists("M2.MAI"));
          EXPECT_EQ(read_file("EMAIL.TXT"), "\r\n");
        }
      });
  EXPECT_GE(runs, 4);
}

TEST_F(MailboxTest, FailedPackChangesNothing) {
  add_item(kKindMail, kStateSent, "SENT");
  remove("EMAIL.DAT");
  EXPECT_EQ(mail_pack(0), 1);
  EXPECT_FALSE(file_exists("EMAIL.DAT"));
  EXPECT_FALSE(file_exists("MAILPACK.TMP"));
  EXPECT_EQ(notify_beep_count(), 2);
}

TEST_F(MailboxTest, NewOutgoingItemsTakeTheirKindFromTheOrigin) {
  write_file("notes.txt", "plain text\r\n");
  write_file("prog.bin", std::string("\x01\x02\x03", 3));
  current_sig = 4;
  struct {
    MailOrigin origin;
    const char* to;
    const char* file;
    int kind;
    const char* to_id;
    int attachment;
  } cases[] = {
      {kOriginMail, "bob smith", "", kKindMail, "BOB", 0},
      {kOriginMail, "internet", "", kKindInternet, "INTERNET", 0},
      {kOriginInternet, "joe@example.org", "notes.txt", kKindInternet, "INTERNET", 1},
      {kOriginFileMail, "carol", "notes.txt", kKindFileMail, "CAROL", 1},
      {kOriginForum, "all", "", kKindForum, "ALL", 0},
      {kOriginUpload, "", "notes.txt", kKindUpload, "ART", 0},
      {kOriginUpload, "", "prog.bin", kKindUpload, "DAT", 1},
      {kOriginListUpdate, "friends.dis", "", kKindListUpdate, "FRIENDS.DIS", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.to);
    ASSERT_EQ(mail_new_outgoing(c.to, "Subject", c.file, "PENDING", c.origin, 77), 0);
    mail_record r = email_records().back();
    EXPECT_EQ(int(r.kind), c.kind);
    EXPECT_STREQ(r.to_id, c.to_id);
    EXPECT_EQ(int(r.attachment), c.attachment);
    EXPECT_EQ(int(r.state), kStatePending);
    EXPECT_EQ(int(r.done_number), 0);
    EXPECT_STREQ(r.date, " 7-DEC");
    EXPECT_STREQ(r.from_id, "ORVIKUSER");
    EXPECT_EQ(int(r.sig_index), c.kind == kKindForum || c.kind == kKindUpload ? 4 : 0);
    EXPECT_EQ(int(r.reply_to), c.kind == kKindForum ? 77 : 0);
    if (c.origin == kOriginInternet) {
      EXPECT_STREQ(r.address, "joe@example.org");
    }
  }
}

TEST_F(MailboxTest, DownloadRequestTypedByName) {
  mail_clear();
  field_set(mailbox.rec.subject, sizeof mailbox.rec.subject, "GAME.ZIP", 40);
  field_set(mailbox.rec.file_name, sizeof mailbox.rec.file_name, "GAME.ZIP", 127);
  current_sig = 2;
  ASSERT_EQ(mail_new_download_request(true), 0);
  mail_record r = email_records().back();
  EXPECT_EQ(int(r.kind), kKindDownload);
  EXPECT_EQ(int(r.number), 1);
  EXPECT_EQ(int(r.sig_index), 2);
  EXPECT_STREQ(r.to_id, " 7-DEC");
  EXPECT_STREQ(r.from_id, "UNKNOWN");
  EXPECT_STREQ(r.date, "UNKNOWN");
  EXPECT_EQ(mail_find_pending(kKindDownload, 2), 1);
}

TEST_F(MailboxTest, MessageFileOfTheNextNumber) {
  add_item(kKindMail, kStatePending, "PENDING");
  EXPECT_EQ(mail_new_message_file(), 2);
  EXPECT_EQ(read_file("M2.mai"), "\r\n");
}

}  // namespace
