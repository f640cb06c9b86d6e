// The shell's utilities: the file editor and viewer, the file picker,
// distribution lists, the monthly usage count, the scheduled start and the
// FAX pages through a stand-in viewer.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/app.h"
#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "shell/fax.h"
#include "shell/import_menu.h"
#include "shell/file_editor.h"
#include "shell/file_picker.h"
#include "shell/menus.h"
#include "shell/lists.h"
#include "shell/schedule.h"
#include "shell/status.h"
#include "shell/text_viewer.h"
#include "shell/utilities.h"
#include "store/mailbox.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/file_faults.h"

namespace {

class Utilities : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    strcpy(cfg->Username, "JSMITH");
    schedule_reset();
    start_shell();
  }
  static std::vector<mail_record> items() {
    std::string dat = read_file(kEmailDat);
    std::vector<mail_record> out;
    for (size_t at = kMailRecordSize; at + kMailRecordSize <= dat.size(); at += kMailRecordSize) {
      mail_record r;
      memcpy(&r, dat.data() + at, kMailRecordSize);
      out.push_back(r);
    }
    return out;
  }
  static std::string row_of(const std::string& screen, int row) {
    size_t at = 0;
    for (int i = 0; i < row && at != std::string::npos; i++) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }
};

// --- the file editor and the viewer ------------------------------------------

TEST_F(Utilities, EditorSavesTheTextWithCrLfAndCtrlZ) {
  keys("Hello<Enter>world<Esc>");
  EXPECT_EQ(file_edit("NOTEPAD.TXT"), 0);
  EXPECT_EQ(read_file("NOTEPAD.TXT"), "Hello\r\nworld\x1a");
  // An existing file is loaded (its Ctrl-Z is not text) and written back whole.
  keys("<Down><End>!<Esc>");
  EXPECT_EQ(file_edit("notepad.txt"), 0);
  EXPECT_EQ(read_file("NOTEPAD.TXT"), "Hello\r\nworld!\x1a");
}

TEST_F(Utilities, EditorWindowsFollowTheKindOfFile) {
  struct Case {
    const char* name;
    int top_row;          // the frame's top row
    const char* title;
  } cases[] = {{"NOTEPAD3.TXT", 1, "NOTEPAD3.TXT"}, {"IBMPRO.CMD", 1, "IBMPRO.CMD"}, {"FRIENDS.DIS", 5, "FRIENDS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys("<Dump><Esc>");
    file_edit(c.name);
    std::vector<std::string> screens = take_screens();
    ASSERT_EQ(screens.size(), 1u);
    std::string row = row_of(screens[0], c.top_row);
    EXPECT_NE(row.find(c.title), std::string::npos) << row;
    if (c.top_row == 5) {
      EXPECT_EQ(row.find(std::string(c.title) + "."), std::string::npos);
    }
  }
}

TEST_F(Utilities, ASaveThatFailsLeavesTheOldFileWhole) {
  write_file("NOTEPAD1.TXT", "old text\r\n");
  FileFault fault;
  fault.ops = fault_op(kDosRename) | fault_op(kDosWrite);
  int runs = fault_loop(
      fault, [] { write_file("NOTEPAD1.TXT", "old text\r\n"); },
      [] {
        keys("<Down> and more<Esc>x");   // x: for the message held after a failure
        file_edit("NOTEPAD1.TXT");
        EXPECT_EQ(kit_get_key(), 'x');
      },
      [](bool fired) {
        std::string now = read_file("NOTEPAD1.TXT");
        if (fired) {
          EXPECT_EQ(now, "old text\r\n");
        } else {
          EXPECT_EQ(now, "old text\r\n and more\x1a");
        }
      });
  EXPECT_GE(runs, 2);
}

TEST_F(Utilities, FilesTooLargeForTheirWindowAreRefused) {
  write_file("NOTEPAD.TXT", std::string(15001, 'a'));
  int beeps = kit_beep_count();
  keys("q");
  EXPECT_EQ(file_edit("NOTEPAD.TXT"), 1);
  EXPECT_EQ(kit_beep_count(), beeps + 1);
  EXPECT_EQ(kit_get_key(), 'q');   // the key that ended the note is queued again
  EXPECT_EQ(read_file("NOTEPAD.TXT").size(), 15001u);

  // A list beyond the small editor's buffer is not opened half.
  write_file("BIG.DIS", std::string(4500, 'L'));
  keys("q");
  EXPECT_EQ(file_edit("BIG.DIS"), 1);
  EXPECT_EQ(kit_get_key(), 'q');
  EXPECT_EQ(read_file("BIG.DIS"), std::string(4500, 'L'));

  write_file("session.tmp", std::string(31001, 'b'));
  keys("<Dump>q");
  EXPECT_EQ(text_view("session.tmp"), 1);
  std::vector<std::string> shown = take_screens();
  EXPECT_EQ(kit_get_key(), 'q');
  write_file("session.tmp", std::string(31000, 'b'));
  keys("<Esc>");
  EXPECT_EQ(text_view("session.tmp"), 0);
}

TEST_F(Utilities, ViewerShowsTheFileAndSavesNothing) {
  write_file("session.log", "Logged off at 12-DEC-2026 10:00:00 [Session Time: 3 min]\r\n\x1a");
  keys("<Dump>typed<Esc>");
  view_log_action(0);
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(row_of(screens[0], 0).find("Logged off at 12-DEC-2026 10:00:00 [Session Time: 3 min]"), 0u);
  EXPECT_EQ(read_file("session.log"), "Logged off at 12-DEC-2026 10:00:00 [Session Time: 3 min]\r\n\x1a");
}

TEST_F(Utilities, ImportIntoEditorChecksTheFile) {
  write_file("note.txt", "imported\r\n");
  write_file("pic.gif", std::string("GIF89a\x00\x01\x02", 9));
  write_file("big.txt", std::string(31500, 'x'));
  struct Case {
    const char* typed;
    size_t length;
    const char* held;   // the message held until a key; null: accepted
  } cases[] = {
      {"note.txt", 0, nullptr},
      {"missing.txt", 0, "File does not exist!"},
      {"pic.gif", 0, "This is a BINARY file!"},
      {"note.txt", 31000, "Buffer exceeds 32K limit!  Can not load into editor."},
      {"big.txt", 0, "Buffer exceeds 32K limit!  Can not load into editor."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string k = std::string(c.typed) + "<Enter>" + (c.held ? "<Dump>q" : "");
    keys(k.c_str());
    char file[256];
    EXPECT_EQ(import_check(c.length, file, sizeof file), c.held ? 1 : 0);
    if (c.held) {
      std::vector<std::string> screens = take_screens();
      ASSERT_FALSE(screens.empty());
      EXPECT_NE(screens.back().find(c.held), std::string::npos);
      EXPECT_EQ(kit_get_key(), 'q');
    } else {
      EXPECT_STREQ(file, "note.txt");
    }
  }
}

TEST_F(Utilities, ImportingAMailFileAddsItsMessages) {
  int beeps = kit_beep_count();
  keys("nothere.txt<Enter>");
  import_file_action(0);   // Email Messages
  EXPECT_EQ(kit_beep_count(), beeps + 1);
  EXPECT_EQ(screen_row(24).find(" File not found."), 0u);
  EXPECT_TRUE(items().empty());

  write_file("saved.txt", "From: ALICE 14-DEC-2026 09:05\r\nTo: JSMITH\r\nSubj: Lunch\r\n\r\nNoon?\r\n");
  keys("saved.txt<Enter>");
  import_file_action(0);   // Email Messages
  std::vector<mail_record> all = items();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].from_id, "ALICE");
  EXPECT_STREQ(all[0].subject, "Lunch");
}

// --- the file picker ----------------------------------------------------------

TEST_F(Utilities, PickerListsTheListsAndHandsBackTheOneChosen) {
  write_file("ALPHA.DIS", "A\r\n");
  write_file("beta.dis", "B\r\n");
  write_file("other.txt", "x");
  keys("<Dump><Down><Enter>");
  ASSERT_EQ(file_pick(1), 0);
  std::string dump = take_dumps();
  EXPECT_NE(dump.find(" LISTS "), std::string::npos);
  EXPECT_EQ(dump.find("other"), std::string::npos);
  // The window spans columns 30-50; the bar on the first row is 14 columns wide.
  EXPECT_NE(dump.find("\n06 0-30:17 31-44:70 45-49:1F 50-79:17"), std::string::npos) << dump;
  std::string chosen = words.line;
  EXPECT_TRUE(chosen == "ALPHA.DIS" || chosen == "beta.DIS") << chosen;   // the second in directory order
  EXPECT_FALSE(dos_exists("TMP$$$.$$$"));

  keys("<Esc>");
  EXPECT_EQ(file_pick(1), 1);
}

TEST_F(Utilities, PickerWithAPatternStaysInItsDirectory) {
  mkdir("logs", 0700);
  mkdir("logs/deeper", 0700);
  write_file("logs/day1.txt", "1");
  write_file("logs/my file.txt", "2");   // not one word: never listed
  write_file("logs/deeper/x.txt", "3");
  write_file("top.txt", "4");
  keys("logs\\*.txt<Enter><Dump><Down><Down><Enter>");
  ASSERT_EQ(file_pick(0), 0);
  EXPECT_STREQ(words.line, "LOGS/day1.txt");   // the only line
  std::string screen = take_screens().at(0);
  EXPECT_NE(screen.find(" logs/*.txt "), std::string::npos);
  for (const char* absent : {"my", "deeper", "top"}) EXPECT_EQ(screen.find(absent), std::string::npos) << absent;

  int beeps = kit_beep_count();
  keys("*.none<Enter>");
  EXPECT_EQ(file_pick(0), 1);
  EXPECT_EQ(kit_beep_count(), beeps + 1);
}

// --- distribution lists ----------------------------------------------------------

TEST_F(Utilities, CreatingAListWritesItsFileAndOneUpdate) {
  keys("friends.txt<Enter>alice bob<Enter>joe@example.com<Enter>internet\"ann@example.org\"<Enter><Enter>");
  list_create_action(0);
  EXPECT_EQ(read_file("FRIENDS.DIS"),
            "ALICE\r\nBOB\r\ninternet\"joe@example.com\"\r\ninternet\"ann@example.org\"\r\n");
  std::vector<mail_record> all = items();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kKindListUpdate);
  EXPECT_EQ(all[0].state, kStatePending);
  EXPECT_STREQ(all[0].to_id, "FRIENDS.DIS");
  EXPECT_STREQ(all[0].subject, "FRIENDS.DIS");
  EXPECT_STREQ(all[0].status, "PENDING");
}

// Mail to a list goes to the list's name; the list itself is queued first
// (with a beep) unless its update is already pending.
TEST_F(Utilities, MailToAListQueuesTheListFirstWhenItIsNotPending) {
  write_file("FRIENDS.DIS", "ALICE\r\nBOB\r\n");
  int beeps = kit_beep_count();
  keys("<Enter><Dump>Weekend<Enter>Plans<Esc>yn");   // the list, Subject, the text, send, no copies
  list_send_action(0);
  EXPECT_EQ(kit_beep_count(), beeps + 1);
  std::string form = take_dumps();
  EXPECT_NE(form.find("List   : FRIENDS.DIS"), std::string::npos) << form;
  keys("<Enter>Again<Enter>More<Esc>yn");
  list_send_action(0);
  EXPECT_EQ(kit_beep_count(), beeps + 1);   // the update is pending now

  std::vector<mail_record> all = items();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(int(all[0].kind), int(kKindListUpdate));
  EXPECT_STREQ(all[0].to_id, "FRIENDS.DIS");
  for (int i : {1, 2}) {
    EXPECT_EQ(int(all[i].kind), int(kKindMail));
    EXPECT_STREQ(all[i].to_id, "FRIENDS.DIS");
    EXPECT_STREQ(all[i].status, "PENDING");
  }
  EXPECT_STREQ(all[1].subject, "Weekend");
  EXPECT_STREQ(all[2].subject, "Again");
  EXPECT_NE(read_file(std::string("M").append(std::to_string(all[2].number)).append(".mai")).find("More"), std::string::npos);

  dos_remove("FRIENDS.DIS");   // no list at all: said so, nothing queued
  keys("<Esc>");
  list_send_action(0);
  EXPECT_EQ(screen_row(24).find(" No Lists on File!"), 0u);
  EXPECT_EQ(items().size(), 3u);
}

TEST_F(Utilities, AListIsRecordedWholeOrNotAtAll) {
  FileFault fault;
  fault_loop(
      fault,
      [] {
        dos_remove("CREW.DIS");
        dos_remove(kEmailDat);
        mailbox_reset();
        mailbox_startup();
      },
      [] {
        keys("crew<Enter>alice bob<Enter><Esc>");
        list_create_action(0);
      },
      [](bool) {
        mailbox_reset();
        mailbox_startup();
        bool listed = dos_exists("CREW.DIS");
        bool queued = mail_find_list_update("CREW.DIS") == 1;
        EXPECT_EQ(listed, queued);
        if (listed) {
          EXPECT_EQ(read_file("CREW.DIS"), "ALICE\r\nBOB\r\n");
        }
      });
}

TEST_F(Utilities, ListNamesThatAreRefused) {
  write_file("TAKEN.DIS", "X\r\n");
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"two words<Enter>", " Please use one word only (8 char max)."},
      {"toolongname<Enter>", " Please use one word only (8 char max)."},
      {"../up<Enter>", " Please use one word only (8 char max)."},
      {"taken<Enter>", " That LIST already exists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string k = std::string(c.typed) + "<Dump>q";
    keys(k.c_str());
    list_create_action(0);
    EXPECT_NE(take_screens().at(0).find(c.message), std::string::npos);
    EXPECT_EQ(kit_get_key(), 'q');
  }
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(read_file("TAKEN.DIS"), "X\r\n");

  keys("empty<Enter><Esc>");   // nobody added: no file, no item
  list_create_action(0);
  EXPECT_FALSE(dos_exists("EMPTY.DIS"));
  EXPECT_TRUE(items().empty());
}

TEST_F(Utilities, EditRequeuesAndDeleteMarksTheUpdate) {
  keys("pals<Enter>alice<Enter><Esc>");
  list_create_action(0);
  ASSERT_EQ(mail_find_list_update("PALS.DIS"), 1);
  mail_mark_sent(0);   // the session sent it

  keys("<Enter><Down>bob<Esc><Left><Enter>");   // pick, edit, Yes
  list_edit_action(0);
  EXPECT_EQ(read_file("PALS.DIS"), "ALICE\r\nbob\x1a");
  std::vector<mail_record> all = items();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].state, kStatePending);
  EXPECT_EQ(all[0].done_number, 0);

  keys("<Enter><Left><Enter>");   // pick, "Delete PALS.DIS?" Yes
  list_delete_action(0);
  EXPECT_FALSE(dos_exists("PALS.DIS"));
  EXPECT_EQ(items().at(0).state, kStateDeleted);

  list_edit_action(0);   // nothing left to pick
  EXPECT_EQ(screen_row(24).find(" No Lists on File!"), 0u);
}

TEST_F(Utilities, EditWithoutAnUpdateItemBeeps) {
  write_file("OLD.DIS", "ALICE\r\n");
  int beeps = kit_beep_count();
  keys("<Enter><Esc><Left><Enter>");
  list_edit_action(0);
  EXPECT_EQ(kit_beep_count(), beeps + 1);
  EXPECT_TRUE(items().empty());
}

// --- monthly usage ------------------------------------------------------------------

TEST_F(Utilities, MonthlyUsageCountsTheMonthsSessions) {
  write_file("session.log",
             "Logged off at 28-NOV-2026 23:50:01  [Session Time: 9 min]\r\n"
             "Logged off at 1-DEC-2026 10:00:00  [Session Time: 12 min]\r\n"
             "Logged off at 12/02/26 11:00:00  [Session Time: 3 min]\r\n"
             "Logged off at 3-DEC-2026 09:00:00  [Session Time: 5 min]\r\n"
             "Logged off at 4-JAN-2027 09:00:00  [Session Time: 7 min]\r\n"
             "Logged off at 5-DEC-2026 09:00:00  [Session Time: 100 min]\r\n");
  struct Case {
    const char* month;
    int sessions, minutes;
  } cases[] = {
      {"december", 1, 12},   // "DEC"; the line between ends the run
      {"Nov", 1, 9},
      {"12/", 1, 3},         // a number as typed
      {"jan", 1, 7},
      {"may", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    int sessions = -1, minutes = -1;
    EXPECT_EQ(monthly_usage(c.month, &sessions, &minutes), 0);
    EXPECT_EQ(sessions, c.sessions);
    EXPECT_EQ(minutes, c.minutes);
  }
  keys("Dec<Enter><Dump>q");
  monthly_usage_action(0);
  EXPECT_NE(take_screens().at(0).find(" Total for DEC: 12 minutes (1 sessions)"), std::string::npos);
  EXPECT_EQ(kit_get_key(), 'q');   // the key that ended the result
  keys("may<Enter><Dump>q");
  monthly_usage_action(0);
  EXPECT_NE(take_screens().at(0).find(" Nothing found for may"), std::string::npos);
}

TEST_F(Utilities, MonthlyUsageReadsLongLinesInPiecesAndStopsAtTheEnd) {
  std::string pad(100, 'x');
  write_file("session.log",
             "Logged off at 1-DEC-2026 " + pad + " [Session Time: 4 min]\r\n"   // its tail is a piece of its own
             "Logged off at 2-DEC-2026 10:00:00 [Session Time: 6 min]\r\n"
             "\r\n"
             "Logged off at 3-DEC-2026 10:00:00 [Session Time: 8 min]\r\n");
  int sessions = 0, minutes = 0;
  monthly_usage("DEC", &sessions, &minutes);
  EXPECT_EQ(sessions, 2);
  EXPECT_EQ(minutes, 10);
  int beeps = kit_beep_count();
  dos_remove("session.log");
  monthly_usage_action(0);   // no log: a beep, no question
  EXPECT_EQ(kit_beep_count(), beeps + 1);
}

// --- the scheduled start ------------------------------------------------------------

TEST_F(Utilities, ScheduleAnswers) {
  struct Case {
    const char* typed;
    const char* target;   // null: refused
  } cases[] = {{"7", "7:00"}, {"07", "07:00"}, {"0:30", "0:30"}, {"23:59", "23:59"},
               {"24", nullptr}, {"25:00", nullptr}, {"abc", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    char target[6] = "";
    EXPECT_EQ(schedule_parse(c.typed, target), c.target ? 0 : 1);
    if (c.target) {
      EXPECT_STREQ(target, c.target);
    }
  }
}

TEST_F(Utilities, ScheduleStartsWithinTheMinuteBeforeItsTimeOnce) {
  auto at = [](int h, int m, int s) { clock_set_wall(time_t(1000000000) - 1000000000 % 86400 + h * 3600 + m * 60 + s); };
  at(6, 58, 30);
  keys("7<Enter>");
  schedule_action(0);
  EXPECT_STREQ(schedule.target, "7:00");
  EXPECT_NE(screen_row(24).find("  [Waiting Until 7:00]"), std::string::npos);
  ASSERT_EQ(kit_idle_hook(), schedule_check);
  for (int s : {30, 45, 59}) {
    at(6, 58, s);
    kit_idle_hook()();
  }
  at(6, 59, 0);   // a whole minute to go
  kit_idle_hook()();
  EXPECT_EQ(kit_keys_queued(), 0);
  at(6, 59, 1);
  kit_idle_hook()();
  EXPECT_EQ(kit_get_key(), kKeyF1);
  EXPECT_EQ(kit_idle_hook(), nullptr);
  at(6, 59, 30);   // the clock set back: nothing is waiting any more
  if (kit_idle_hook()) kit_idle_hook()();
  EXPECT_EQ(kit_keys_queued(), 0);

  int beeps = kit_beep_count();
  keys("24<Enter>");
  schedule_action(0);
  EXPECT_EQ(kit_beep_count(), beeps + 1);
  EXPECT_STREQ(schedule.target, "");
  EXPECT_EQ(kit_idle_hook(), kit_clock_refresh);
}

TEST_F(Utilities, F3InTheCommunicationsPullDownSchedulesAndTheBarStartsTheSession) {
  keys("c<F3>7<Enter><Esc><Esc>");
  main_menu_run();
  EXPECT_STREQ(schedule.target, "7:00");
  ASSERT_EQ(kit_idle_hook(), schedule_check);
  clock_set_wall(time_t(1000000000) - 1000000000 % 86400 + 6 * 3600 + 59 * 60 + 30);
  kit_idle_hook()();
  main_menu_run();   // the queued F1 reaches the bar
  EXPECT_TRUE(app.session_requested);
  EXPECT_EQ(app.session_kind, 0);
}

// --- FAX pages ------------------------------------------------------------------------

class FaxPages : public Utilities {
 protected:
  void SetUp() override {
    Utilities::SetUp();
    unsetenv("ORVIK_VRXFAX");
    write_file("VRXFAX.EXE", "#!/bin/sh\necho \"$0 $*\" | sed 's|.*/||' >> calls.txt\nexit ${VRX_EXIT:-0}\n");
    chmod("VRXFAX.EXE", 0755);
    mail_clear();
    strcpy(mailbox.rec.file_name, "SAV0004.BIN");
    mailbox.rec.attachment = 4;   // three pages
  }
  void TearDown() override {
    unsetenv("VRX_EXIT");
    Utilities::TearDown();
  }
  static int prompts(const std::vector<std::string>& screens) {
    int n = 0;
    for (const std::string& s : screens) n += s.find("\"C\" = Continuous, \"N\" = Next") != std::string::npos;
    return n;
  }
};

TEST_F(FaxPages, ViewingAsksBetweenPagesOnly) {
  keys("<Dump>n<Dump>n");
  fax_pages(kFaxView);
  EXPECT_EQ(read_file("calls.txt"), "VRXFAX.EXE SAV0004.001\nVRXFAX.EXE SAV0004.002\nVRXFAX.EXE SAV0004.003\n");
  EXPECT_EQ(prompts(take_screens()), 2);
  EXPECT_EQ(kit_keys_queued(), 0);
}

TEST_F(FaxPages, ContinuousAndStopAndPrinting) {
  keys("c");
  fax_pages(kFaxView);   // one question, then the rest without
  std::string calls = read_file("calls.txt");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 3);
  dos_remove("calls.txt");

  keys("x");
  fax_pages(kFaxView);   // any other key ends the pages
  EXPECT_EQ(read_file("calls.txt"), "VRXFAX.EXE SAV0004.001\n");
  dos_remove("calls.txt");

  fax_pages(kFaxLaser);   // no questions
  EXPECT_EQ(read_file("calls.txt"),
            "VRXFAX.EXE SAV0004.001 LPRINT\nVRXFAX.EXE SAV0004.002 LPRINT\nVRXFAX.EXE SAV0004.003 LPRINT\n");
}

TEST_F(FaxPages, AViewerThatFailsStopsThePages) {
  setenv("VRX_EXIT", "1", 1);
  keys("<Dump>q");
  fax_pages(kFaxView);
  EXPECT_NE(take_screens().at(0).find("Not enough memory for FAX viewing"), std::string::npos);
  EXPECT_EQ(read_file("calls.txt"), "VRXFAX.EXE SAV0004.001\n");
  dos_remove("VRXFAX.EXE");
  dos_remove("calls.txt");
  keys("q");
  fax_pages(kFaxView);   // no viewer at all
  EXPECT_EQ(kit_keys_queued(), 0);
  EXPECT_FALSE(dos_exists("calls.txt"));
}

}  // namespace
