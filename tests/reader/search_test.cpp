// What each search collects, the search inside a block, references,
// threads across a block boundary and the thread summary.
#include <cstring>

#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "reader/reader.h"
#include "shell/reader_items.h"
#include "store/forums.h"
#include "tests/reader/reader_fixture.h"

namespace {

const std::vector<Msg> kSearchForum = {
    {201, "14-MAR-2025", "General", "Printers", "ALICE", "ALL", "a lower drive text"},
    {202, "15-MAR-1999", "Hardware", "Disk drives", "BOB", "JSMITH", "A DRIVE here", kSlotRead},
    {203, "20-MAR-2026", "Hardware", "RE: Disk drives (Re: Msg 202)", "ALICE", "BOB", "Mine spins."},
    {204, "1-FEB-2026", "Software", "Editors", "JSMITH", "ALICE", "Try vi."},
    {205, "10-APR-1993", "General", "Modems", "BOB", "JSMITH", "Fast ones."},
    {206, "31-DEC-2026", "Hardware", "MICE AND KEYBOARDS", "ALICE", "ALL", "Two buttons."},
};

class Search : public ReaderTest {
 protected:
  // The directory's first column after `typed` at the search's prompt.
  std::vector<std::string> collected(int (*action)(int), int item, const char* typed) {
    keys((std::string(typed) + "<Dump><Esc>").c_str());
    action(item);
    std::vector<std::string> screens = take_screens();
    return screens.empty() ? std::vector<std::string>{} : directory_column(screens.back());
  }
};

using Column = std::vector<std::string>;

}  // namespace

// Every search mode collects exactly the messages or entries it should.
TEST_F(Search, EachModeCollectsTheQualifying) {
  start(kSearchForum);
  write_file("PC.DBS", kCatalog);
  struct Case {
    const char* what;
    int (*action)(int);
    int item;
    const char* typed;
    Column want;
  } cases[] = {
      {"keyword", forum_search_action, 0, "drive<Enter>", {"201", "202", "203"}},
      // Common letters only: found through the skip table, not the rarest letter.
      {"keyword of common letters", forum_search_action, 0, "one<Enter>", {"205"}},
      {"topic", forum_search_action, 1, "<Down><Enter>", {"202", "203", "206"}},
      // Month and day only, whatever the year: 15 March on.
      {"date", forum_search_action, 2, "031593<Enter>", {"202", "203", "205", "206"}},
      {"no date", forum_search_action, 2, "<Enter>", {"201", "202", "203", "204", "205", "206"}},
      {"to", forum_search_action, 3, "jsmith<Enter>", {"202", "205"}},
      {"from", forum_search_action, 4, "alice bob<Enter>", {"201", "203", "206"}},
      // Upper case, compared exactly: only a subject written in capitals.
      {"subject", forum_search_action, 5, "mice<Enter>", {"206"}},
      {"mine", my_new_messages_action, 0, "", {"205"}},
      {"file keyword", database_search_action, 0, "driver<Enter>", {"DRIVER.ZIP"}},
      {"file topic", database_search_action, 1, "<Down><Enter>", {"DRIVER.ZIP"}},
      {"file date", database_search_action, 2, "120226<Enter>", {"EDITOR.ZIP", "DRIVER.ZIP"}},
      // A two-digit year of the 1900s against the catalog's four-digit years.
      {"file date, 1993", database_search_action, 2, "120293<Enter>", {"EDITOR.ZIP", "DRIVER.ZIP", "PACK.ZIP"}},
      {"author", database_search_action, 3, "Alice<Enter>", {"EDITOR.ZIP", "PACK.ZIP"}},
      {"new files", new_files_action, 0, "", {"EDITOR.ZIP", "DRIVER.ZIP"}},
      {"browse", browse_database_action, 0, "", {"EDITOR.ZIP", "DRIVER.ZIP", "PACK.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(collected(c.action, c.item, c.typed), c.want);
  }
}

// The space bar stops a long search: what was found until then is shown
// (here nothing); without it the search reads on to the end, and other
// keys typed meanwhile act afterwards.
TEST_F(Search, TheSpaceBarStopsASearch) {
  std::vector<Msg> msgs;
  std::string body;
  for (int i = 0; i < 6; i++) body += std::string(70, 'x') + "\n";
  for (int n = 1; n <= 8000; n++) msgs.push_back({n, "10-DEC-2026", "General", "Subject", "ALICE", "ALL", body.c_str()});
  msgs.back().body = "The needle.";
  start(msgs);
  ASSERT_GT(read_file("PC.FRM").size(), 3u << 20);
  keys("needle<Enter><Space><Dump>x");
  forum_search_action(0);
  EXPECT_NE(row_of(take_screens().at(0), 23).find("None found for \"NEEDLE\""), std::string::npos);
  // Keys typed while it reads wait for their turn: the message found is opened.
  keys("needle<Enter><Enter><Esc>");
  forum_search_action(0);
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 8000);
}

// Nothing found says so and waits for a key; "GIMME" finds nothing once
// its message was read.
TEST_F(Search, RefusalsAndNothingFound) {
  start(kSearchForum);
  keys("nobody<Enter><Dump>x");
  forum_search_action(3);
  EXPECT_NE(take_dumps().find("None found to \"NOBODY\".  Press any key to continue..."), std::string::npos);

  keys("<Enter><Esc>");   // 205 read
  my_new_messages_action(0);
  keys("<Dump>x");
  my_new_messages_action(0);
  EXPECT_NE(take_dumps().find("None found to \"JSMITH\".  Press any key to continue..."), std::string::npos);
}

// F7 finds a keyword typed in lower case in a line in upper case, F8 does
// not; F1 goes on from the next line.  C follows a reference; without one
// it sounds a bell.
TEST_F(Search, InBlockSearchAndReference) {
  start(kSearchForum);
  keys("<F8>alice<Enter><Dump><F7>alice<Enter><Dump><F1><Enter><Dump>c<Dump>c<Esc>");
  int beeps = kit_beep_count();
  read_marker_action(0);
  std::vector<std::string> s = take_screens();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_NE(row_of(s[0], 23).find(" [No Matches found for \"alice\"]"), std::string::npos);
  EXPECT_NE(row_of(s[1], 23).find(" [Press F1 to continue searching for \"alice\"]"), std::string::npos);
  // F1 went on to 203, whose reference leads to 202; 202 has none.
  EXPECT_EQ(row_of(s[2], 2).substr(0, 3), "203");
  EXPECT_EQ(row_of(s[3], 2).substr(0, 3), "202");
  EXPECT_EQ(kit_beep_count() - beeps, 1);
}

// T follows a thread to the next message of the same subject; at the end
// of the block F2 goes on in the next one.
TEST_F(Search, ThreadAcrossABlockBoundary) {
  std::vector<Msg> msgs = {{1, "01-JAN-2026", "General", "Start here", "ALICE", "ALL", "First."}};
  std::string filler;
  for (int i = 0; i < 12; i++) filler += std::string(70, 'f') + "\n";
  for (int n = 2; n <= 21; n++) msgs.push_back({n, "02-JAN-2026", "General", "Other", "BOB", "ALL", filler.c_str()});
  msgs.push_back({22, "03-JAN-2026", "General", "RE: Start here (Re: Msg 1)", "BOB", "ALICE", "Second."});
  start(msgs);
  dos_set_memory_budget(long(kReaderWorkBuffer) + kReaderMargin + 30000);
  keys("<Enter>t<Dump><F2><Dump><Esc>");
  read_marker_action(0);
  std::vector<std::string> s = take_screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NE(row_of(s[0], 23).find(" End of Thread in this block.  Press F2 to scan next block."), std::string::npos);
  EXPECT_EQ(row_of(s[1], 2).substr(0, 3), "22 ");
}

namespace {

const std::vector<Msg> kThreads = {
    {101, "10-DEC-2026", "General", "Welcome", "SYSOP", "ALL", "Hello."},
    {102, "11-DEC-2026", "Hardware", "Disk drives", "ALICE", "ALL", "Which?", kSlotRead},
    {103, "12-DEC-2026", "General", "RE: Welcome (Re: Msg 101)", "BOB", "SYSOP", "Thanks.", kSlotRead},
    {104, "13-DEC-2026", "Software", "Editors", "ALICE", "JSMITH", "This one.", kSlotSaved},
    {105, "14-DEC-2026", "Hardware", "RE: Disk drives (Re: Msg 102)", "BOB", "ALICE", "Big."},
};

}  // namespace

// One line per thread with its count and a mark while one of its messages
// is unread; RETURN opens the thread's messages and Esc comes back, the
// mark gone once they were read; D marks every message of a thread.
TEST_F(Search, ThreadSummaryOpenAndMark) {
  start(kThreads);
  keys("<Dump><Enter><Dump><Esc><Dump><Down>d<Dump><Esc>");
  thread_summary_action(0);
  std::vector<std::string> s = take_screens();
  ASSERT_EQ(s.size(), 4u);
  expect_golden(s[0], "thread_summary");
  EXPECT_EQ(row_of(s[1], 2).substr(0, 3), "101");
  EXPECT_EQ(row_of(s[2], 1)[0], ' ');   // 101 read now, 103 before
  EXPECT_NE(row_of(s[2], 23).find("Thread 1 of 3"), std::string::npos);
  EXPECT_EQ(row_of(s[3], 2)[0], '-');
  std::string frm = read_file("PC.FRM");
  EXPECT_EQ(frm[size_t(slot_of(kThreads, 1))], char(kSlotDeleted));
  EXPECT_EQ(frm[size_t(slot_of(kThreads, 4))], char(kSlotDeleted));
  EXPECT_EQ(frm[size_t(slot_of(kThreads, 3))], char(kSlotSaved));
  EXPECT_EQ(int(cfg->SigNewCount[0]), 0);
}

// REVERSE SCAN starts at the bottom with the movement keys turned round.
TEST_F(Search, ReverseScan) {
  start(kThreads);
  keys("<Dump><Down><Dump><Home><Dump><Esc>");
  reverse_scan_action(0);
  std::vector<std::string> s = take_screens();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NE(row_of(s[0], 23).find("Message 5 of 5"), std::string::npos);
  EXPECT_NE(row_of(s[1], 23).find("Message 4 of 5"), std::string::npos);
  EXPECT_NE(row_of(s[2], 23).find("Message 5 of 5"), std::string::npos);
}
