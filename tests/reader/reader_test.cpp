// The reader's views, keys and marks: the directory and a message, the
// status bytes written in place, the exits, blocks larger than memory.
#include <algorithm>
#include <cstring>

#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "reader/reader.h"
#include "shell/menus.h"
#include "shell/reader_items.h"
#include "store/forums.h"
#include "store/sigs.h"
#include "tests/reader/reader_fixture.h"
#include "tests/support/file_faults.h"

namespace {

const std::vector<Msg> kForum = {
    {101, "10-DEC-2026", "General", "Welcome", "SYSOP", "ALL", "Hello all.\nSecond line."},
    {102, "11-DEC-2026", "Hardware", "Disk drives", "ALICE", "ALL", "Which drive?", kSlotRead},
    {103, "12-DEC-2026", "General", "RE: Welcome (Re: Msg 101)", "BOB", "SYSOP", "Thanks."},
    {104, "13-DEC-2026", "Software", "Editors", "ALICE", "JSMITH", "Try this one.", kSlotSaved},
    {105, "14-DEC-2026", "Hardware", "RE: Disk drives (Re: Msg 102)", "BOB", "ALICE", "A big one."},
};

class ForumReader : public ReaderTest {};

}  // namespace

// The directory shows each message's mark; opening an unread one writes
// byte 2 to its slot and lowers the SIG's unread count once; a read one
// changes nothing.  The marker follows the highest message shown.
TEST_F(ForumReader, DirectoryAndMessageMarkRead) {
  start(kForum);
  std::string before = read_file("PC.FRM");
  keys("<Dump><Enter><Dump><Enter><Down><Enter><Enter><Esc>");
  EXPECT_EQ(scan_forum_action(0), 0);
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 2u);
  expect_golden(screens[0], "directory");
  expect_golden(screens[1], "message");
  std::string after = read_file("PC.FRM");
  EXPECT_EQ(differences(before, after), (std::vector<size_t>{size_t(slot_of(kForum, 0))}));
  EXPECT_EQ(after[size_t(slot_of(kForum, 0))], char(kSlotRead));
  EXPECT_EQ(int(cfg->SigNewCount[0]), 2);
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 102);
  EXPECT_EQ(int(cfg->SigDiskPtr[0]), slot_of(kForum, 1));
  EXPECT_EQ(settings_dirty, 1);
}

// D, U and S each write one byte in place; a repeat sounds one bell and
// writes nothing.
TEST_F(ForumReader, MarksChangeOneByteEach) {
  start(kForum);
  struct Case {
    const char* keys;
    size_t msg;
    char byte;
    int bells;
  } cases[] = {
      {"<Down><Down>d", 2, kSlotDeleted, 0},   // 103, unread
      {"<Down><Down><F5>", 2, kSlotDeleted, 1},
      {"<Down><Down>u", 2, kSlotRead, 0},
      {"<Down><Down><F6>", 2, kSlotRead, 1},
      {"<Down><Down><Down>s", 3, kSlotSaved, 1},   // 104 is saved already
      {"<Down><Down><Alt-S>", 2, kSlotSaved, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string before = read_file("PC.FRM");
    int beeps = kit_beep_count();
    keys((std::string(c.keys) + "<Esc>").c_str());
    scan_forum_action(0);
    std::string after = read_file("PC.FRM");
    EXPECT_EQ(kit_beep_count() - beeps, c.bells);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> diff = differences(before, after);
    if (c.bells == 0) {
      EXPECT_EQ(diff, (std::vector<size_t>{size_t(slot_of(kForum, c.msg))}));
    } else {
      EXPECT_TRUE(diff.empty());
    }
    EXPECT_EQ(after[size_t(slot_of(kForum, c.msg))], c.byte);
  }
  // 103 left unread by the marks: 101 and 105 remain.
  EXPECT_EQ(int(cfg->SigNewCount[0]), 2);
}

// ALT-X leaves the reader and drops the messages marked deleted, with
// their separators; the marker goes back to the top.
TEST_F(ForumReader, AltXPurgesTheDeleted) {
  start(kForum);
  keys("<Down>d<Down><Down><Down>d<Alt-X>");
  scan_forum_action(0);
  std::vector<Msg> kept = {kForum[0], kForum[2], kForum[3]};
  std::string want = forum_text(kept);
  EXPECT_EQ(read_file("PC.FRM"), want);
  EXPECT_EQ(int(cfg->SigDiskPtr[0]), 0);
  EXPECT_FALSE(file_exists(kPurgeWork));
}

// ALT-Z keeps the unread and the saved only; ALT-E asks and erases.
TEST_F(ForumReader, ZapAndErase) {
  start(kForum);
  keys("<Alt-Z>");
  scan_forum_action(0);
  EXPECT_EQ(read_file("PC.FRM"), forum_text({kForum[0], kForum[2], kForum[3], kForum[4]}));
  keys("<Alt-E><Left><Enter>");   // "Really erase EVERYTHING?" Yes
  scan_forum_action(0);
  EXPECT_FALSE(file_exists("PC.FRM"));
  EXPECT_EQ(int(cfg->SigNewCount[0]), 0);
}

// Without memory for the work buffer the reader does not open: one bell.
TEST_F(ForumReader, NoWorkBuffer) {
  start(kForum);
  dos_set_memory_budget(long(kReaderWorkBuffer) - 1);
  int beeps = kit_beep_count();
  keys("<Dump>");
  scan_forum_action(0);
  EXPECT_EQ(kit_beep_count() - beeps, 1);
  EXPECT_EQ(dos_free_memory(), long(kReaderWorkBuffer) - 1);
  EXPECT_EQ(read_file("PC.FRM"), forum_text(kForum));
}

// The help screen comes for a key the views do not use, and any key
// leaves it; T and W in the directory only sound a bell.
TEST_F(ForumReader, HelpScreen) {
  start(kForum);
  int beeps = kit_beep_count();
  keys("?<Dump><Space>tw<Esc>");
  scan_forum_action(0);
  expect_golden(take_screens().at(0), "help");
  EXPECT_EQ(kit_beep_count() - beeps, 2);
}

// "READ From Last Marker" starts at the marker's slot; a marker past the
// end of a file that a purge made shorter reads from the top with a bell
// and is saved as 0.  "JUMP to..." locates by number.
TEST_F(ForumReader, MarkerAndJump) {
  start(kForum);
  cfg->SigDiskPtr[0] = int32_t(slot_of(kForum, 3));
  cfg->SigHighMsg[0] = 104;
  keys("<Dump><Esc>");
  read_marker_action(0);
  EXPECT_EQ(directory_column(take_screens().at(0)), (std::vector<std::string>{"104", "105"}));

  cfg->SigDiskPtr[0] = 100000;
  int beeps = kit_beep_count();
  keys("<Dump><Esc>");
  read_marker_action(0);
  EXPECT_EQ(directory_column(take_screens().at(0)).size(), 5u);
  EXPECT_EQ(kit_beep_count() - beeps, 1);
  EXPECT_EQ(int(cfg->SigDiskPtr[0]), 0);
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 1);

  // The number typed becomes the high marker; 0 beeps and changes nothing.
  beeps = kit_beep_count();
  keys("<Home>     0<Enter>");
  jump_action(0);
  EXPECT_EQ(kit_beep_count() - beeps, 1);
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 1);
  keys("<Dump><Home>   103<Enter><Dump><Esc>");
  jump_action(0);
  std::vector<std::string> screens = take_screens();
  EXPECT_NE(screens.at(0).find("Message Number:      1"), std::string::npos);
  EXPECT_EQ(directory_column(screens.at(1)), (std::vector<std::string>{"103", "104", "105"}));
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 103);
}

// A forum file larger than free memory comes in blocks: PGDN at the last
// line loads the next, PGUP at the first the one before, ^HOME the first.
TEST_F(ForumReader, BlocksLargerThanMemory) {
  std::vector<Msg> msgs;
  std::string body(60, 'x');
  for (int i = 0; i < 10; i++) body += "\n" + std::string(60, char('a' + i));
  for (int n = 1; n <= 200; n++) msgs.push_back({n, "10-DEC-2026", "General", "Subject", "ALICE", "ALL", nullptr});
  std::vector<std::string> bodies(msgs.size(), body);
  for (size_t i = 0; i < msgs.size(); i++) msgs[i].body = bodies[i].c_str();
  start(msgs);
  // Room for the work buffer, the margin and some fifteen messages.
  dos_set_memory_budget(long(kReaderWorkBuffer) + kReaderMargin + 30000);
  ASSERT_GT(long(read_file("PC.FRM").size()), dos_free_memory());
  keys("<Dump><End><PgDn><Dump><PgUp><Dump><Ctrl-Home><Dump><Esc>");
  read_marker_action(0);
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 4u);
  std::vector<std::string> first = directory_column(screens[0]);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "1");
  int in_block = std::stoi(directory_column(screens[2]).back());
  EXPECT_LT(in_block, 200);
  EXPECT_EQ(directory_column(screens[1]).front(), std::to_string(in_block + 1));
  EXPECT_EQ(directory_column(screens[3]), first);
}

// A status byte that cannot be written: two bells, and the file keeps its
// length and every byte but the slots'; each slot holds a state the
// reader knows.  ALT-0 sets the unread count to 0.
TEST_F(ForumReader, SlotWritesThatFail) {
  start(kForum);
  const std::string original = forum_text(kForum);
  fault_loop(
      FileFault{},
      [&] { write_file("PC.FRM", original); },
      [&] {
        keys("<Enter>d<Esc>");
        read_marker_action(0);
      },
      [&](bool fired) {
        std::string after = read_file("PC.FRM");
        ASSERT_EQ(after.size(), original.size());
        std::vector<size_t> slots;
        for (size_t i = 0; i < kForum.size(); i++) slots.push_back(size_t(slot_of(kForum, i)));
        for (size_t at : differences(original, after)) {
          EXPECT_NE(std::find(slots.begin(), slots.end(), at), slots.end()) << at;
          EXPECT_TRUE(after[at] == kSlotRead || after[at] == kSlotDeleted) << at;
        }
        if (!fired) {
          EXPECT_EQ(after[slots[0]], char(kSlotDeleted));
        }
      });
  keys("<Alt-0><Esc>");
  read_marker_action(0);
  EXPECT_EQ(int(cfg->SigNewCount[0]), 0);
}

// Files the import did not write: no slot before the first message, a
// line far longer than a screen or than the work buffer, control bytes, no
// message at all.  The reader shows what it can and changes nothing it
// should not: a mark on a message without a slot stays in memory.
TEST_F(ForumReader, FilesNotWrittenByTheImport) {
  start();
  const std::string header = "101 10-DEC-2026 General 10:00\r\nHello\r\nFrom: A  To: B\r\n\r\n";
  struct Case {
    const char* what;
    std::string file;
    const char* keys;
    std::vector<std::string> column;
  } cases[] = {
      {"no slot", header + "Text.\r\n-*-\r\n", "<Dump>d<Enter><Esc>", {"101"}},
      {"long lines", "\r\n" + header + std::string(300, 'y') + "\r\n" + std::string(70000, 'z') + "\r\n-*-\r\n",
       "<Dump><Enter><PgDn><Esc>", {"101"}},
      {"control bytes", std::string("\r\n") + header + std::string("a\0b\x1b[2J\x07", 8) + "\r\n-*-\r\n\r\n", "<Dump>d<Esc>",
       {"101"}},
      {"no message", "just some text\r\nand more\r\n", "<Dump>x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("PC.FRM", c.file);
    keys(c.keys);
    read_marker_action(0);
    std::vector<std::string> screens = take_screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(directory_column(screens[0]), c.column);
    std::string after = read_file("PC.FRM");
    EXPECT_EQ(after.size(), c.file.size());
    if (c.what == std::string("no slot")) {
      EXPECT_EQ(after, c.file);
    }
    if (c.column.empty()) {
      EXPECT_NE(row_of(screens[0], 23).find("Nothing NEW found in \"PC.FRM\""), std::string::npos);
    }
  }
}

// A block read again after a mark shows the mark the file now holds, and
// the unread count falls once only.
TEST_F(ForumReader, BlockReadAgainShowsTheMarks) {
  start(kForum);
  keys("<Enter><Enter><Down><Down>d<Ctrl-Home><Dump><Enter><Enter><Esc>");
  read_marker_action(0);
  std::string screen = take_screens().at(0);
  EXPECT_EQ(row_of(screen, 1)[0], ' ');
  EXPECT_EQ(row_of(screen, 3)[0], '-');
  EXPECT_EQ(int(cfg->SigNewCount[0]), 1);
}

// A mark given in a directory of a scan and the text read afterwards from
// the file: the message opened shows the mark, which stays in the file.
TEST_F(ForumReader, TextReadAfterAMarkInTheScan) {
  std::vector<Msg> msgs;
  std::string body;
  for (int i = 0; i < 20; i++) body += std::string(70, char('a' + i % 26)) + "\n";
  for (int n = 1; n <= 80; n++) msgs.push_back({n, "10-DEC-2026", "General", "Subject", "ALICE", "ALL", nullptr});
  for (Msg& m : msgs) m.body = body.c_str();
  start(msgs);
  keys("<End>d<Enter><Dump><Esc>");
  scan_forum_action(0);
  EXPECT_NE(row_of(take_screens().at(0), 23).find("[*DELETED*]"), std::string::npos);
  EXPECT_EQ(read_file("PC.FRM")[size_t(slot_of(msgs, 79))], char(kSlotDeleted));
  EXPECT_EQ(int(cfg->SigNewCount[0]), 79);
}

// The message view pages within a message, then on to the next one (never
// into its middle), and back the same way; Up moves one line.
TEST_F(ForumReader, MessagePages) {
  std::string body;
  for (int i = 1; i <= 30; i++) body += "Body line " + std::to_string(i) + (i < 30 ? "\n" : "");
  std::vector<Msg> msgs = {{1, "10-DEC-2026", "General", "Long", "ALICE", "ALL", body.c_str()},
                           {2, "11-DEC-2026", "General", "Short", "BOB", "ALL", "Short text."}};
  start(msgs);
  keys("<Enter><Dump>n<Dump>n<Dump>b<Dump>b<Dump><Up><Dump><Esc>");
  read_marker_action(0);
  std::vector<std::string> s = take_screens();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(row_of(s[0], 2).substr(0, 5), "1 10-");
  EXPECT_EQ(row_of(s[1], 1).substr(0, 13), "Body line 18 ");   // slot, 4 header lines, 17 body lines before
  EXPECT_EQ(row_of(s[1], 14).substr(0, 3), "-*-");
  EXPECT_EQ(row_of(s[1], 15).substr(0, 10), "          ");
  EXPECT_EQ(row_of(s[2], 2).substr(0, 5), "2 11-");
  EXPECT_EQ(row_of(s[3], 1).substr(0, 13), "Body line 18 ");
  EXPECT_EQ(row_of(s[4], 2).substr(0, 5), "1 10-");
  EXPECT_EQ(row_of(s[5], 2).substr(0, 5), "1 10-");   // at the top already
  EXPECT_EQ(int(cfg->SigHighMsg[0]), 2);
}
