// The mail desk: reading, the scan lists and the composer, driven by keys;
// checked on the mailbox's side (records and side files) and on screens.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "kit/kit.h"
#include "shell/compose.h"
#include "shell/mail_desk.h"
#include "shell/menus.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "tests/shell/shell_fixture.h"

namespace {

class MailDesk : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
    import_reset();
  }

  static void email(const char* notation) {
    keys(notation);
    menu_run(shell_menus.email);
  }

  // Three received mails through the import, as a session brings them:
  // two texts and a file.
  static void receive_mail() {
    write_file("mail.tmp",
               "MAIL> EXT/ALL TT\r\n"
               "From:   ALICE         7-DEC-2026 10:15\r\nTo:     JSMITH\r\nSubj:   Lunch plans\r\n"
               "Are we still on for lunch?\r\n\r\nMAIL> MOV/ALL MAIL\r\n"
               "From:   BOB           8-DEC-2026 09:00\r\nTo:     JSMITH\r\nSubj:   Report\r\n"
               "Here is the report.\r\nMAIL> MOV/ALL MAIL\r\n"
               "From:   CAROL         9-DEC-2026 11:00\r\nTo:     JSMITH\r\nSubj:   Pictures\r\n"
               "MAIL> EXT/NOH TT:\r\nMAIN>\r\n");
    write_file("TMP1.BIN", std::string("\x01\x02\x03\xff\x00 binary", 13));
    import_flags.mail_expected = 1;
    captures_import();
  }

  // An item queued as the composer leaves it, with its text.
  static int queue(const char* to, const char* subject, const char* text) {
    int n = mail_new_message_file();
    write_file(std::string("M").append(std::to_string(n)).append(".mai"), text);
    mail_new_outgoing(to, subject, "", "PENDING", kOriginMail);
    return n;
  }

  // The status line of a dumped screen.
  static std::string status_of(const std::string& screen) {
    size_t end = screen.find_last_of('\n', screen.size() - 2);
    return screen.substr(end + 1);
  }

  static std::vector<mail_record> records() {
    std::string dat = read_file(kEmailDat);
    std::vector<mail_record> out(dat.size() / sizeof(mail_record));
    if (!out.empty()) memcpy(out.data(), dat.data(), out.size() * sizeof(mail_record));
    return out;
  }
};


// READ NEW shows each unread text and marks it read; BROWSE then shows the
// mail already read, and READ NEW has nothing left.
TEST_F(MailDesk, ReadNewMarksReadAndBrowseShowsIt) {
  receive_mail();
  start_shell();
  ASSERT_EQ(mailbox.unread_count, 3);
  email("r<Dump><F1><Dump><F1><Dump><Esc><Esc>");
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 3u);
  expect_golden(screens[0], "mail_received_viewer");
  EXPECT_NE(screens[1].find("Here is the report."), std::string::npos);
  expect_golden(screens[2], "mail_file_notice");
  for (size_t i = 1; i < records().size(); i++) {
    EXPECT_EQ(int(records()[i].state), int(kStateRead)) << i;
    EXPECT_STREQ(records()[i].status, "READ");
  }
  EXPECT_EQ(mailbox.unread_count, 0);

  email("r<Dump><Esc><Esc>");
  EXPECT_NE(take_screens().at(0).find("No Unread Mail"), std::string::npos);
  email("b<Dump><F2><Dump><Esc><Esc>");
  screens = take_screens();
  EXPECT_NE(screens.at(0).find("Lunch plans"), std::string::npos);
  EXPECT_EQ(screens.at(1).find("F1NEXT"), std::string::npos) << "F2 on the first item leaves the reading";
}

// BROWSE shows only mail already read: an unread one is reached with READ NEW.
TEST_F(MailDesk, BrowseSkipsUnreadMail) {
  receive_mail();
  start_shell();
  email("b<Dump><Esc><Esc>");
  EXPECT_NE(take_screens().at(0).find("No Mail on File"), std::string::npos);
  email("r<Esc><Esc>");   // the first is read now
  email("b<Dump><F1><Dump><Esc><Esc>");
  std::vector<std::string> screens = take_screens();
  EXPECT_NE(screens.at(0).find("Lunch plans"), std::string::npos);
  EXPECT_EQ(screens.size(), 2u);
  EXPECT_EQ(records()[2].state, kStateUnread);
}


// F4 deletes the item shown and the reading goes on with the next one; F5
// appends the text to a file (twice: twice over); F7 only beeps.
TEST_F(MailDesk, ViewerDeletesAndSaves) {
  receive_mail();
  start_shell();
  email("r<Esc><Esc>");
  int beeps = kit_beep_count();
  email("b<F7><F5>saved.txt<Enter><F5>saved.txt<Enter><F4>n<F4>y<Dump><Esc><Esc>");
  EXPECT_EQ(kit_beep_count() - beeps, 1);   // F7 on a received text
  std::string saved = read_file("saved.txt");
  EXPECT_EQ(saved.find("Are we still on for lunch?\r\n"), saved.rfind("Are we still on for lunch?\r\n") - saved.size() / 2);
  EXPECT_EQ(saved.find('\x1a'), std::string::npos);
  EXPECT_EQ(int(records()[1].state), int(kStateDeleted));
  EXPECT_EQ(take_screens().at(0).find("F1NEXT"), std::string::npos);   // no other read mail: the reading ends
}

// F3 on a read mail writes a reply: "RE: " once, the subject cut to 36.
TEST_F(MailDesk, ReplyTakesSenderAndSubject) {
  struct Case {
    const char* subject;
    const char* reply;
  } cases[] = {
      {"Lunch plans", "RE: Lunch plans"},
      {"RE: Lunch plans", "RE: Lunch plans"},
      {"0123456789012345678901234567890123456789", "RE: 012345678901234567890123456789012345"},
  };
  std::string capture = "MAIL> EXT/ALL TT\r\n";
  for (const Case& c : cases) {
    capture.append("From:   ALICE         7-DEC-2026 10:15\r\nTo:     JSMITH\r\nSubj:   ")
        .append(c.subject)
        .append("\r\nWords.\r\nMAIL> MOV/ALL MAIL\r\n");
  }
  write_file("mail.tmp", capture.append("MAIN>\r\n"));
  import_flags.mail_expected = 1;
  captures_import();
  start_shell();
  email("r<Esc><Esc>");
  email("r<Esc><Esc>");
  email("r<Esc><Esc>");
  // A reply ends the reading.
  email("b<F3><Dump>Sure.<Esc>yn<Esc>");
  email("b<F1><F3>Yes.<Esc>yn<Esc>");
  email("b<F1><F1><F3>Ok.<Esc>yn<Esc>");
  expect_golden(take_screens().at(0), "mail_reply");
  std::vector<mail_record> recs = records();
  ASSERT_EQ(recs.size(), 7u);
  for (size_t i = 0; i < 3; i++) {
    const mail_record& r = recs[4 + i];
    EXPECT_STREQ(r.to_id, "ALICE");
    EXPECT_STREQ(r.subject, cases[i].reply);
    EXPECT_STREQ(r.status, "PENDING");
    EXPECT_EQ(int(r.kind), int(kKindMail));
  }
  EXPECT_EQ(read_file("M4.mai"), "Sure.\r\n\x1a");
}

// The header form's checks keep the cursor in the field.
TEST_F(MailDesk, HeaderFormChecks) {
  start_shell();
  email("c<Dump>A<Enter><Dump>LICE<Enter><Enter><Dump>Hi<Enter><Esc><Esc>");
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 3u);
  expect_golden(screens[0], "mail_compose_form");
  screens.erase(screens.begin());
  EXPECT_EQ(status_of(screens.at(0)).substr(0, 33), "Please use at least 2 characters.");
  EXPECT_EQ(status_of(screens.at(1)).substr(0, 33), "Please use at least 1 characters.");
  EXPECT_EQ(records().size(), 1u);   // Esc in the form: nothing stored but the header
  EXPECT_FALSE(file_exists("M1.mai"));
}

// Esc in the text asks "Ok to Send?"; N, then N to "Do you wish to CANCEL?"
// goes back to the text; a cancelled text leaves no file behind.  Lines
// that would be commands to the service's line editor are taken out.
TEST_F(MailDesk, ComposerSendsOrCancels) {
  start_shell();
  email("cBOB<Enter>Note<Enter><Enter>.q<Enter>.si kept<Enter>.s<Enter>text<Esc>nn<Dump> more<Esc>yn<Esc>");
  EXPECT_EQ(take_screens().at(0).find("Do you wish to CANCEL?"), std::string::npos);   // blanked
  EXPECT_EQ(read_file("M1.mai"), ".si kept\r\ntext more\r\n\x1a");
  ASSERT_EQ(records().size(), 2u);

  email("cBOB<Enter>Other<Enter><Enter>gone<Esc>ny<Esc>");
  EXPECT_EQ(records().size(), 2u);
  EXPECT_FALSE(file_exists("M2.mai"));
  EXPECT_FALSE(file_exists("m2.mai"));
}

// A file named in the form is sent without a text; Internet mail must name
// a text file.
TEST_F(MailDesk, FileMailAndInternetFiles) {
  start_shell();
  write_file("report.bin", std::string("\x01\x02\x03\x00 binary", 10));
  write_file("notes.txt", "plain words\r\n");
  struct Case {
    const char* keys;
    int kind;         // -2: nothing recorded
    const char* status;
  } cases[] = {
      {"cALICE<Enter>Report<Enter>report.bin<Enter>", kKindFileMail, ""},
      {"cALICE<Enter>Report<Enter>missing.bin<Enter>", -2, "File does not exist!"},
      {"ijoe@example.com<Enter>Report<Enter>report.bin<Enter>", -2, "File MUST be UUENCODED'ed!"},
      {"ijoe@example.com<Enter>Notes<Enter>notes.txt<Enter>", kKindInternet, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    size_t before = records().size();
    keys(c.keys);
    if (c.status[0]) keys("<Dump><Space>");
    keys("<Esc>");
    menu_run(shell_menus.email);
    if (c.status[0]) {
      EXPECT_EQ(status_of(take_screens().at(0)).substr(0, strlen(c.status)), c.status);
    }
    std::vector<mail_record> recs = records();
    if (c.kind == -2) {
      EXPECT_EQ(recs.size(), before);
      continue;
    }
    ASSERT_EQ(recs.size(), before < 2 ? 2 : before + 1);
    const mail_record& r = recs.back();
    EXPECT_EQ(int(r.kind), c.kind);
    EXPECT_EQ(int(r.attachment), 1);
    EXPECT_FALSE(file_exists(std::string("M").append(std::to_string(r.number)).append(".mai")));
  }
  EXPECT_STREQ(records().back().address, "joe@example.com");
  EXPECT_STREQ(records().back().file_name, "notes.txt");
}

// Copies typed on one line go to "M%d.cc" on one line, parted by commas as
// the service reads them; an Internet address is quoted; the line never
// grows past 255 characters.
TEST_F(MailDesk, CarbonCopies) {
  start_shell();
  struct Case {
    const char* typed;
    const char* file;   // null: no file, status PENDING
  } cases[] = {
      {"<Enter>", nullptr},
      {"ALICE CAROL joe@example.com<Enter><Enter>", "ALICE, CAROL, internet\"joe@example.com\"\r\n"},
      {"A1 A2 A3 A4 A5 A6<Enter>B7 B8 B9 B10 B11 B12<Enter>", "A1, A2, A3, A4, A5, A6, B7, B8, B9, B10, B11, B12\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    n++;
    keys("cBOB<Enter>Copied<Enter><Enter>Text<Esc>y");
    keys("y");
    keys(c.typed);
    keys("<Esc>");
    menu_run(shell_menus.email);
    std::string cc = std::string("M").append(std::to_string(n)).append(".cc");
    EXPECT_STREQ(records().back().status, c.file ? "PENDING_CC" : "PENDING");
    if (c.file) {
      EXPECT_EQ(read_file(cc), c.file);
    } else {
      EXPECT_FALSE(file_exists(cc));
    }
  }
  // Four quoted addresses of 60 characters fit; the fifth is refused with
  // a beep and ends the prompts.
  keys("cBOB<Enter>Copied<Enter><Enter>Text<Esc>yy");
  std::string want;
  for (int i = 0; i < 5; i++) {
    std::string address = std::string(44, char('a' + i)).append("@x.org");
    keys((address + "<Enter>").c_str());
    if (i < 4) want.append(i ? ", " : "").append("internet\"").append(address).append("\"");
  }
  int beeps = kit_beep_count();
  keys("<Esc>");
  menu_run(shell_menus.email);
  EXPECT_EQ(read_file("M4.cc"), want + "\r\n");
  EXPECT_EQ(kit_beep_count(), beeps + 1);
}


// Every scan of an empty mailbox says so; without unread mail both unread
// entries say "No Unread Mail".
TEST_F(MailDesk, ScansOfAnEmptyMailbox) {
  start_shell();
  remove(kEmailDat);
  for (const char* item : {"s", "n", "e"}) {
    SCOPED_TRACE(item);
    email((std::string(item) + "<Dump><Space><Esc>").c_str());
    EXPECT_NE(take_screens().at(0).find("You have no Mail Files"), std::string::npos);
  }
  mailbox_create();
  queue("BOB", "Waiting", "Text.\r\n");
  for (const char* item : {"r", "n"}) {
    SCOPED_TRACE(item);
    email((std::string(item) + "<Dump><Space><Esc>").c_str());
    EXPECT_NE(take_screens().at(0).find("No Unread Mail"), std::string::npos);
  }
}

// The scan list: Enter opens the line's item; F1 steps on and the highlight
// follows; D deletes the line's item and its line; the last line deleted
// closes the list.
TEST_F(MailDesk, ScanListOpensStepsAndDeletes) {
  receive_mail();
  start_shell();
  email("s<Dump><Esc><Esc>");
  expect_golden(take_screens().at(0), "mail_scan_list");
  email("s<Enter><F1><F1><Esc><Dump><Esc><Esc>");
  EXPECT_EQ(mailbox.unread_count, 0);   // each item opened, and those stepped to, is read
  for (size_t i = 1; i <= 3; i++) EXPECT_STREQ(records()[i].status, "READ");
  // The highlight (the list's cursor row) stands on the third line.
  std::string dump = take_dumps();
  auto attr_row = [&dump](int row) {
    size_t at = 0;
    for (int i = 0; i < 25 + row; i++) at = dump.find('\n', at) + 1;
    return dump.substr(at, dump.find('\n', at) - at);
  };
  EXPECT_NE(attr_row(3).find("1-78:70"), std::string::npos) << attr_row(3);
  EXPECT_EQ(attr_row(1).find("1-78:70"), std::string::npos) << attr_row(1);

  email("sd<Down>d<Dump>d<Esc>");
  std::vector<mail_record> recs = records();
  EXPECT_EQ(int(recs[1].state), int(kStateDeleted));
  EXPECT_EQ(int(recs[3].state), int(kStateDeleted));
  EXPECT_EQ(int(recs[2].state), int(kStateDeleted));
  EXPECT_EQ(read_file("MESSAGES.TMP").size(), 3 * 74u + 2 * 2);   // the file stays as written
  email("s<Dump><Space><Esc>");
  EXPECT_NE(take_screens().back().find("No Mail on File"), std::string::npos);
}

// A pending item opened from the unsent list is edited and its text saved
// back; F7 brings a file into it; a ".s" line is taken out, ".si" kept.
TEST_F(MailDesk, UnsentItemEditedAndImported) {
  start_shell();
  queue("BOB", "Waiting", "First line.\r\n\x1a");
  write_file("more.txt", "Imported words.\r\n");
  email("e<Enter><Dump><Down>.s<Enter>.si<Enter>Added.<F7>more.txt<Enter><Esc>y<Esc><Esc>");
  expect_golden(take_screens().at(0), "mail_outgoing_viewer");
  EXPECT_EQ(read_file("M1.mai"), "First line.\r\n.si\r\nAdded.Imported words.\r\n\x1a");
}

// F8 puts a sent item back in the queue with the header as edited.
TEST_F(MailDesk, ResendRequeuesWithNewHeader) {
  start_shell();
  queue("BOB", "Once", "Text.\r\n");
  ASSERT_EQ(mail_find_number(1), 0);
  ASSERT_EQ(mail_mark_sent(0), 0);
  email("s<Enter><F8><Dump><BS><BS><BS>CAROL<Enter><Enter><Esc><Esc>");
  expect_golden(take_screens().at(0), "mail_resend");
  mail_record r = records().at(1);
  EXPECT_STREQ(r.to_id, "CAROL");
  EXPECT_STREQ(r.subject, "Once");
  EXPECT_STREQ(r.status, "PENDING");
  EXPECT_EQ(int(r.state), int(kStatePending));
  EXPECT_EQ(int(r.done_number), 0);
}

// F9 renames a received file in its directory; a name with a path, or one
// already taken, is refused and the file stays.
TEST_F(MailDesk, RenameReceivedFile) {
  receive_mail();
  start_shell();
  write_file("TAKEN.BIN", "other");
  struct Case {
    const char* typed;
    const char* name;   // the file's name afterwards
  } cases[] = {
      {"../evil.bin", "SAV0001.BIN"},
      {"taken.bin", "SAV0001.BIN"},
      {"pics.gif", "PICS.GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    keys("s<Down><Down><Enter><F9>");
    keys(c.typed);
    keys("<Enter><Esc><Esc><Esc>");
    menu_run(shell_menus.email);
    EXPECT_STREQ(records().at(3).file_name, c.name);
    EXPECT_TRUE(file_exists(c.name));
  }
  EXPECT_EQ(read_file("TAKEN.BIN"), "other");
  EXPECT_FALSE(file_exists("SAV0001.BIN"));
}


// A received text of 30000 bytes is shown; one byte more is refused with an
// offer to save it, and the reading goes on with the next item.
TEST_F(MailDesk, LargestReceivedTextShown) {
  std::string texts = "\r\n";
  for (int extra : {0, 1}) {
    mail_clear();
    mail_record& r = mailbox.rec;
    r.number = ++mailbox.last_number;
    r.done_number = r.number;
    r.state = kStateUnread;
    snprintf(r.status, sizeof r.status, "UNREAD");
    snprintf(r.from_id, sizeof r.from_id, "ALICE");
    snprintf(r.subject, sizeof r.subject, "Big %d", extra);
    std::string body(size_t(29998 + extra), 'w');
    for (size_t i = 70; i < body.size(); i += 72) body[i] = '\n';
    r.text_offset = int32_t(texts.size());
    r.text_length = int32_t(body.size() + kTextSeparatorLength);   // the viewer gets 5 bytes less
    texts += body + kTextSeparator;
    ASSERT_EQ(mail_append(), 0);
  }
  write_file(kEmailTxt, texts);
  mailbox.unread_count = 2;
  start_shell();
  email("r<Dump><F1><Dump><Esc><Esc><Esc>");
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("F1NEXT"), std::string::npos);
  EXPECT_NE(screens[1].find("Message too large for editor."), std::string::npos);
  EXPECT_NE(screens[1].find("Save to what Filename:"), std::string::npos);
}

// F9 in a reply opens the answered text; a block copied there is pasted
// into the reply.
TEST_F(MailDesk, ReplyQuotesFromTheAnswerWindow) {
  receive_mail();
  start_shell();
  email("r<Esc><Esc>");
  email("b<F3><F9><Down><Down><Down><Alt-M><End><Alt-M><Alt-C><Dump><F9>> <Alt-P><Esc>yn<Esc>");
  expect_golden(take_screens().at(0), "mail_answer_window");
  EXPECT_EQ(read_file("M4.mai"), "> Are we still on for lunch?\r\n\x1a");
}

// Back from reading (here after a reply), the bar and the pull-down are
// on top of the main window again, with the status line.
TEST_F(MailDesk, AfterReadingTheMenusAreShownAgain) {
  receive_mail();
  start_shell();
  keys("er<F1><F3>Yes.<Esc>yn<Dump><Esc><Esc>");   // READ NEW, the second mail, a reply
  main_menu_run();
  std::string screen = take_screens().at(0);
  EXPECT_NE(screen.find("Settings  Communications  Utilities  Email  SIGS  Quit"), std::string::npos) << screen;
  EXPECT_NE(screen.find("READ NEW Messages"), std::string::npos) << screen;
  EXPECT_NE(screen.find("You have 1 new MAIL mes"), std::string::npos) << screen;
}

// F2 in the answer window drags it: the arrows move it, Home and PgUp make
// it narrower and shorter; it never leaves the screen (a beep).
TEST_F(MailDesk, TheAnswerWindowIsDraggedByKeys) {
  receive_mail();
  start_shell();
  email("r<Esc><Esc>");
  int beeps = kit_beep_count();
  email("b<F3><F9><F2><Up><Up><Left><Left><PgUp><Home><Enter><Dump><F9>Fine.<Esc>yn<Esc>");
  EXPECT_EQ(kit_beep_count() - beeps, 1);   // the second Left, at column 0
  std::vector<std::string> rows;
  std::string screen = take_screens().at(0);
  for (size_t at = 0; at < screen.size();) {
    size_t end = screen.find('\n', at);
    rows.push_back(screen.substr(at, end - at));
    at = end == std::string::npos ? screen.size() : end + 1;
  }
  ASSERT_GT(rows.size(), 16u);
  EXPECT_NE(rows[9].find("Original"), std::string::npos) << screen;   // rows 9-15, columns 0-76
  EXPECT_EQ(rows[11].find("Original"), std::string::npos) << screen;
  EXPECT_EQ(rows[15].rfind("\u2514", 0), 0u) << screen;   // its bottom left corner
  EXPECT_EQ(read_file("M4.mai"), "Fine.\r\n\x1a");
}

// A forum message: its topic is picked after the form, Alt-W gives the
// service's no-wrap line, and no copies are offered.
TEST_F(MailDesk, ForumMessageInTheCurrentSig) {
  install_sig("IBMPRO Forum", {"General", "Hardware"});
  start_shell();
  current_sig = 0;
  keys("cALL<Enter>Printers<Enter><Down><Enter><Dump><Alt-W>table<Esc>y<Esc>");
  menu_run(shell_menus.sig_menu);
  expect_golden(take_screens().at(0), "mail_forum_compose");
  mail_record r = records().at(1);
  EXPECT_EQ(int(r.kind), int(kKindForum));
  EXPECT_EQ(int(r.sig_index), 0);
  EXPECT_STREQ(r.status, "Hardware");
  EXPECT_STREQ(r.to_id, "ALL");
  EXPECT_EQ(read_file("M1.mai"), ".LT\r\ntable\r\n\x1a");
}


// F6 prints through the print command and leaves no work file; a print,
// a save or an import that fails beeps and says why on the status line.
TEST_F(MailDesk, PrintSaveAndImportFailuresSayWhy) {
  receive_mail();
  write_file("printer", "#!/bin/sh\ncat \"$1\" >> printed.txt\n");
  ASSERT_EQ(system("chmod +x printer"), 0);
  setenv("ORVIK_PRINT", (dir_ + "/printer").c_str(), 1);
  start_shell();
  email("r<F6><Esc><Esc>");
  EXPECT_NE(read_file("printed.txt").find("Are we still on for lunch?\r\n"), std::string::npos);
  EXPECT_FALSE(file_exists("tmp.$$$"));

  setenv("ORVIK_PRINT", (dir_ + "/no-such-printer").c_str(), 1);
  queue("BOB", "Waiting", "Text.\r\n");
  write_file("bin.dat", std::string("\x01\x02\x03", 3));
  ASSERT_EQ(system("mkdir adir"), 0);
  struct Case {
    const char* keys;
    int beeps;
    const char* status;
  } cases[] = {
      {"<F6>", 2, "The text could not be printed."},
      {"<F5>adir<Enter>", 3, "The text could not be written to that file."},
      {"<F7>missing.txt<Enter>", 1, "File does not exist!"},
      {"<F7>bin.dat<Enter>", 1, "This is a BINARY file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    int beeps = kit_beep_count();
    keys("e<Enter>");
    keys(c.keys);
    keys("<Dump><Space><Esc>n<Esc><Esc>");   // the message held until a key
    menu_run(shell_menus.email);
    EXPECT_EQ(status_of(take_screens().at(0)).substr(0, strlen(c.status)), c.status);
    EXPECT_EQ(kit_beep_count() - beeps, c.beeps);
  }
  EXPECT_EQ(read_file("M4.mai"), "Text.\r\n");   // nothing saved over it
  unsetenv("ORVIK_PRINT");
}


// An upload: file and title checked after the topic is picked, keywords and
// a description that may not be empty; its record and side files.
TEST_F(MailDesk, UploadWithKeywordsAndDescription) {
  install_sig("IBMPRO Forum", {"General", "Utilities"});
  start_shell();
  current_sig = 0;
  write_file("tool.zip", std::string("PK\x03\x04\x01\x02", 6));
  struct Case {
    const char* form;
    const char* status;
  } refused[] = {
      {"<Enter>Title<Enter>", "Filename can not be empty!  Please restart."},
      {"tool.zip<Enter><Enter>", "Title can not be blank!  Please restart."},
      {"nothere.zip<Enter>Title<Enter>", "File does not exist!  Please restart."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.form);
    keys(c.form);
    keys("<Enter><Dump><Space>");   // the first topic; the message held
    file_upload_action(0);
    EXPECT_EQ(status_of(take_screens().at(0)).substr(0, strlen(c.status)), c.status);
    EXPECT_EQ(records().size(), 1u);
  }
  keys("tool.zip<Enter>Handy tool<Enter><Down><Enter>unzip archive<Esc>");
  keys("<Esc>n<Dump>Packs and unpacks.<Esc>y");   // an empty description: not left
  file_upload_action(0);
  expect_golden(take_screens().at(0), "mail_upload_compose");
  mail_record r = records().at(1);
  EXPECT_EQ(int(r.kind), int(kKindUpload));
  EXPECT_STREQ(r.to_id, "DAT");
  EXPECT_STREQ(r.subject, "Handy tool");
  EXPECT_STREQ(r.file_name, "tool.zip");
  EXPECT_STREQ(r.status, "Utilities");
  EXPECT_EQ(read_file("M1.mai"), "Packs and unpacks.\r\n\x1a");
  EXPECT_EQ(read_file("M1.key"), "unzip archive\r\n\x1a");
}


// The forum reader's two answers: a forum reply (the author as To, changed
// or kept; quoting puts the message in the reply) and a private reply.
TEST_F(MailDesk, ForumAndPrivateReplies) {
  install_sig("IBMPRO Forum", {"General", "Hardware"});
  start_shell();
  current_sig = 0;
  write_file("TMPTXT.$$$", "Which printer?\r\n");
  keys("<Enter><Dump>Agreed.<Esc>y");
  EXPECT_EQ(compose_forum_reply(4711, "BJONES", "Hardware", "Re: Printers", 0), 0);
  expect_golden(take_screens().at(0), "mail_forum_reply");
  keys("ALL<Del><Del><Del><Enter>More.<Esc>y");
  EXPECT_EQ(compose_forum_reply(4712, "BJONES", "Hardware", "Re: Printers", 1), 0);
  keys("<F9><Alt-M><End><Alt-C><F9><Alt-P> No.<Esc>yn");
  EXPECT_EQ(compose_private_reply(4713, "BJONES", "Hardware", "Printers"), 0);

  std::vector<mail_record> recs = records();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(int(recs[1].kind), int(kKindForum));
  EXPECT_STREQ(recs[1].to_id, "BJONES");
  EXPECT_EQ(int32_t(recs[1].reply_to), 4711);
  EXPECT_STREQ(recs[1].status, "Hardware");
  EXPECT_STREQ(recs[2].to_id, "ALL");
  EXPECT_EQ(read_file("M2.mai"), "Which printer?\r\nMore.\r\n\x1a");
  EXPECT_EQ(int(recs[3].kind), int(kKindMail));
  EXPECT_STREQ(recs[3].to_id, "BJONES");
  EXPECT_STREQ(recs[3].status, "PENDING");
  EXPECT_EQ(read_file("M3.mai"), "Which printer? No.\r\n\x1a");
}


// A FAX: its pages in the header, its own bar and notice; its keys that
// need the FAX pages' viewer beep, and it is not renamed.
TEST_F(MailDesk, FaxItemNoticeAndKeys) {
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = ++mailbox.last_number;
  r.done_number = r.number;
  r.kind = kKindFileMail;
  r.state = kStateRead;
  r.attachment = 3;
  snprintf(r.status, sizeof r.status, "READ");
  snprintf(r.from_id, sizeof r.from_id, "EFOX");
  snprintf(r.subject, sizeof r.subject, "Fax MailDrop from 555-1234");
  snprintf(r.date, sizeof r.date, "10-DEC");
  snprintf(r.file_name, sizeof r.file_name, "SAV0002.BIN");
  ASSERT_EQ(mail_append(), 0);
  // A stand-in for the outside FAX viewer records how it was started.
  unsetenv("ORVIK_VRXFAX");
  write_file("VRXFAX.EXE", "#!/bin/sh\necho \"$*\" >> calls.txt\n");
  chmod("VRXFAX.EXE", 0755);
  start_shell();
  int beeps = kit_beep_count();
  // Enter shows both pages (N after the first), F5 and F6 print them; F3 and F9 beep.
  email("b<Dump><Enter>n<F3><F5><F6><F9><Esc><Esc>");
  expect_golden(take_screens().at(0), "mail_fax_notice");
  EXPECT_EQ(kit_beep_count() - beeps, 2);
  EXPECT_EQ(read_file("calls.txt"),
            "SAV0002.001\nSAV0002.002\nSAV0002.001 DPRINT\nSAV0002.002 DPRINT\n"
            "SAV0002.001 LPRINT\nSAV0002.002 LPRINT\n");
  EXPECT_STREQ(records().at(1).file_name, "SAV0002.BIN");
}


// The 30th SIG's messages have no To field and carry keywords.
TEST_F(MailDesk, ForumMessageInTheKeywordsSig) {
  for (int i = 0; i < 30; i++) install_sig((std::string("SIG").append(std::to_string(i))).c_str());
  start_shell();
  ASSERT_EQ(current_sig, 29);
  keys("Hello<Enter>kw1 kw2<Esc>Body<Esc>y");
  EXPECT_EQ(forum_message_action(0), 0);
  mail_record r = records().at(1);
  EXPECT_EQ(int(r.kind), int(kKindForum));
  EXPECT_EQ(int(r.sig_index), 29);
  EXPECT_STREQ(r.to_id, "");
  EXPECT_STREQ(r.status, "General");   // a SIG without topics
  EXPECT_EQ(read_file("M1.key"), "kw1 kw2\r\n\x1a");
  EXPECT_EQ(read_file("M1.mai"), "Body\r\n\x1a");
}


// Deleting while browsing goes on with the item after the deleted one, and
// ends after the last; D in the unread scan lowers the unread count.
TEST_F(MailDesk, DeletesKeepThePlaceAndTheCount) {
  receive_mail();
  write_file("mail.tmp",
             "MAIL> EXT/ALL TT\r\nFrom:   DAVE          9-DEC-2026 12:00\r\nTo:     JSMITH\r\nSubj:   Later\r\n"
             "One more.\r\nMAIL> MOV/ALL MAIL\r\nMAIN>\r\n");
  import_flags.mail_expected = 1;
  captures_import();
  start_shell();
  ASSERT_EQ(mailbox.unread_count, 4);
  email("nd<Esc><Esc>");
  EXPECT_EQ(mailbox.unread_count, 3);
  EXPECT_EQ(int(records()[1].state), int(kStateDeleted));
  email("r<F1><F1><Esc><Esc>");   // all three left are read now
  email("b<F1><F4>y<Dump><Esc><Esc>");   // the file, second of three, deleted
  EXPECT_EQ(int(records()[3].state), int(kStateDeleted));
  EXPECT_NE(take_screens().at(0).find("One more."), std::string::npos);
  email("b<F1><F4>y<Dump><Esc>");   // the last deleted: the reading ends
  EXPECT_EQ(int(records()[4].state), int(kStateDeleted));
  EXPECT_EQ(take_screens().at(0).find("F1NEXT"), std::string::npos);
  EXPECT_EQ(int(records()[2].state), int(kStateRead));
}

// The received text as the viewer shows it: a tab is four blanks, CR goes,
// the soft return joins a line with the next (one blank before it dropped),
// the no-break blank goes.
TEST_F(MailDesk, ReceivedTextLoadedForTheViewer) {
  std::string text = std::string("a\tb\r\nsoft \x8d\r\njoined\xa0here\r\n");
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = ++mailbox.last_number;
  r.done_number = r.number;
  r.state = kStateRead;
  snprintf(r.status, sizeof r.status, "READ");
  r.text_offset = 2;
  r.text_length = int32_t(text.size() + kTextSeparatorLength);
  ASSERT_EQ(mail_append(), 0);
  write_file(kEmailTxt, std::string("\r\n").append(text).append(kTextSeparator));
  start_shell();
  email("b<Dump><Esc><Esc>");
  std::string screen = take_screens().at(0);
  EXPECT_NE(screen.find("a    b"), std::string::npos);
  EXPECT_NE(screen.find("softjoinedhere"), std::string::npos);
}

}  // namespace
