// tests/store/mail_select_test.cpp -- stepping and listing by mode.
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/store/store_fixture.h"

namespace {

std::vector<int> listed;

void collect(const mail_record& r) { listed.push_back(r.number); }

// A received item with its text in EMAIL.TXT.
int add_received(int state, const char* status, const std::string& text) {
  std::string txt = read_file("EMAIL.TXT");
  write_file("EMAIL.TXT", txt + text + kTextSeparator);
  int n = add_item(kKindMail, state, status);
  EXPECT_EQ(mail_find_number(n), 0);
  mailbox.rec.text_offset = int32_t(txt.size());
  mailbox.rec.text_length = int32_t(text.size() + kTextSeparatorLength);
  mail_rewrite();
  return n;
}

class MailSelectTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    listed.clear();
    mail_hooks_install({collect, nullptr, nullptr});
    add_item(kKindMail, kStatePending, "PENDING");                 // 1
    add_item(kKindMail, kStateSent, "SENT");                       // 2
    add_received(kStateUnread, "UNREAD", "From: A\r\nnew one\r\n");  // 3
    add_received(kStateRead, "READ", "From: B\r\nold one\r\n");      // 4
    add_received(kStateDeleted, "READ", "gone\r\n");               // 5
    add_item(kKindDownload, kStatePending, "Topic", 1);            // 6
    add_item(kKindUpload, kStateSent, "Topic", 1);                 // 7
    add_item(kKindForum, kStatePending, "Topic", 1);               // 8
    add_item(kKindListUpdate, kStatePending, "PENDING", 0, "F.DIS");  // 9
    mail_list(kModeCountUnread);
    current_sig = 1;
  }

  std::vector<int> steps(int mode) {
    std::vector<int> seen;
    for (int found = mail_first(mode); found; found = mail_next(mode)) seen.push_back(mailbox.rec.number);
    return seen;
  }
};

TEST_F(MailSelectTest, SteppingByMode) {
  struct {
    int mode, kind;
    std::vector<int> numbers;
  } cases[] = {
      {kModeUnsent, 0, {1, 8}},
      {kModeRead, 0, {4}},
      {kModeSigFiles, kKindDownload, {6}},
      {kModeSigFiles, kKindUpload, {7}},
      {kModeAll, 0, {2, 3, 4}},   // last: it marks item 3 read
      {kModeNew, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    mailbox.sig_files_kind = int16_t(c.kind);
    EXPECT_EQ(steps(c.mode), c.numbers);
  }
  EXPECT_EQ(mailbox.unread_count, 0);
}

TEST_F(MailSelectTest, NewMailIsMarkedReadAndItsTextLoaded) {
  ASSERT_EQ(mailbox.unread_count, 1);
  ASSERT_EQ(mail_first(kModeNew), 1);
  EXPECT_EQ(int(mailbox.rec.number), 3);
  EXPECT_EQ(mailbox.text_loaded, 1);
  EXPECT_EQ(std::string(mailbox.text, size_t(mailbox.text_size)), "From: A\r\nnew one\r\n\r\n");
  EXPECT_EQ(mailbox.unread_count, 0);
  auto recs = email_records();
  EXPECT_EQ(int(recs[3].state), kStateRead);
  EXPECT_STREQ(recs[3].status, "READ");
  EXPECT_EQ(mail_next(kModeNew), 0);
  EXPECT_EQ(int(mailbox.rec.number), 3);   // nothing further: the item stays current
}

TEST_F(MailSelectTest, ListingByMode) {
  struct {
    int mode, kind;
    std::vector<int> numbers;
  } cases[] = {
      {kModeNew, 0, {3}},
      {kModeUnsent, 0, {1, 8}},
      {kModeRead, 0, {2, 4}},
      {kModeAll, 0, {2, 3, 4}},
      {kModeSigFiles, kKindDownload, {6}},
      {kModeCountUnread, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    listed.clear();
    mailbox.sig_files_kind = int16_t(c.kind);
    int rows = mail_list(c.mode);
    EXPECT_EQ(listed, c.numbers);
    if (c.mode != kModeCountUnread) {
      EXPECT_EQ(rows, int(c.numbers.size()));
    }
  }
  EXPECT_EQ(mailbox.unread_count, 1);
  listed.clear();
  EXPECT_EQ(mail_list_updates(), 1);
  EXPECT_EQ(listed, std::vector<int>{9});
}

TEST_F(MailSelectTest, PreviousStepsBackAndReturnsToTheStart) {
  ASSERT_EQ(steps(kModeAll), (std::vector<int>{2, 3, 4}));
  ASSERT_EQ(mail_first(kModeAll), 1);
  ASSERT_EQ(mail_next(kModeAll), 1);
  ASSERT_EQ(mail_next(kModeAll), 1);
  ASSERT_EQ(int(mailbox.rec.number), 4);
  ASSERT_EQ(mail_previous(kModeAll), 1);
  EXPECT_EQ(int(mailbox.rec.number), 3);
  ASSERT_EQ(mail_previous(kModeAll), 1);
  EXPECT_EQ(int(mailbox.rec.number), 2);
  EXPECT_EQ(mail_previous(kModeAll), 0);
  EXPECT_EQ(mailbox.pos, 0);
  // Nothing done on the cleared buffer reaches the header.
  std::string before = read_file("EMAIL.DAT");
  mail_delete();
  mail_mark_read();
  EXPECT_EQ(read_file("EMAIL.DAT"), before);
}

TEST_F(MailSelectTest, ListingStopsAt301RowsOrAKey) {
  for (int i = 0; i < 310; i++) add_item(kKindMail, kStateSent, "SENT");
  listed.clear();
  EXPECT_EQ(mail_list(kModeAll), kMailListMax);
  mail_hooks_install({collect, [] { return listed.size() >= 5 ? 1 : 0; }, nullptr});
  listed.clear();
  EXPECT_EQ(mail_list(kModeAll), 5);
  // Counting is never cut short by a key.
  for (int i = 0; i < 3; i++) add_item(kKindMail, kStateUnread, "UNREAD");
  mail_list(kModeCountUnread);
  EXPECT_EQ(mailbox.unread_count, 4);
}

}  // namespace
