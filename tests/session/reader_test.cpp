// tests/session/reader_test.cpp -- the host reader, the capture files and
// the watchers against a scripted host.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app.h"
#include "core/notify.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "tests/session/script_host.h"

namespace {

using HostReader = SessionFixture;

// Runs passes until the host has said everything and gone quiet.
void drain() {
  while (host->rx_pos < host->rx.size() && interp.automation_active) host_pause(1);
  host_pause(1);
}

std::string captured() {
  session_capture_close();
  return read_file("SESSION.TMP");
}

TEST_F(HostReader, LongLineIsCutAfter201Characters) {
  ASSERT_EQ(session_capture_open(), 0);
  std::string line(250, 'x');
  line[0] = 'A';
  line[201] = 'B';
  script.say(line + "\r\nnext\r\n");
  drain();
  EXPECT_EQ(captured(), line.substr(0, 201) + "\r\n" + line.substr(201) + "\r\n" + "next\r\n");
}

TEST_F(HostReader, CutPassReportsTicksLeft) {
  script.say(std::string(210, 'y'));
  char buf[kPassBuffer];
  int r = host_read_line(40, buf, sizeof buf, nullptr, 0);
  EXPECT_GT(r, 0);
  EXPECT_LT(r, 1000);
  EXPECT_EQ(strlen(buf), 201u);
}

TEST_F(HostReader, PressReturnAnsweredOnceBeforeLoginOnly) {
  script.say("Press RETURN to continue\r\nPress RETURN again\r\n");
  drain();
  EXPECT_EQ(script.sent, "\r");
  EXPECT_EQ(interp.press_return_done, 1);

  script.sent.clear();
  script.say("Press RETURN after login\r\n");
  drain();
  EXPECT_EQ(script.sent, "");
}

TEST_F(HostReader, EndMarkerCompletesPendingCaptureOnly) {
  reader.current_sig = 3;
  script.say("a line\r\n-*-\r\n");
  drain();
  EXPECT_EQ(app.captures_waiting, 0);
  EXPECT_EQ(reader.sig_forum_captured[3], 0);

  reader.capture_pending_end = 1;
  script.say("message text\r\n-*-\r\n");
  drain();
  EXPECT_EQ(app.captures_waiting, 1);
  EXPECT_EQ(app.session_completed, 1);
  EXPECT_EQ(reader.capture_pending_end, 0);
  EXPECT_EQ(reader.sig_forum_captured[3], 1);
  EXPECT_EQ(reader.sig_db_captured[3], 0);

  reader.capture_pending_end = 1;
  interp.group3_active = 1;
  script.say("entry\r\n-*-\r\n");
  drain();
  EXPECT_EQ(reader.sig_db_captured[3], 1);
}

TEST_F(HostReader, ActionPromptEndsPassAndCatalogCapture) {
  reader.action_watch = 1;
  reader.capture_pending_end = 1;
  reader.current_sig = 1;
  script.say("ACTION>");
  char buf[kPassBuffer];
  EXPECT_EQ(host_read_line(40, buf, sizeof buf, nullptr, 0), kReadQuiet);
  EXPECT_STREQ(buf, "ACTION>");
  EXPECT_EQ(reader.sig_db_captured[1], 1);
}

TEST_F(HostReader, ScreenDropsControlBytesAndCaptureKeepsText) {
  ASSERT_EQ(session_capture_open(), 0);
  script.say(std::string("he\x01l\x1blo\x07\r\n\xc1Z\r\n", 14));
  drain();
  EXPECT_EQ(session_text(), "hello\nAZ\n");
  EXPECT_EQ(captured(), "hello\r\nAZ\r\n");
}

TEST_F(HostReader, LogOffCapturesOnlyFromTheLogoff) {
  app.log_off = 1;
  ASSERT_EQ(session_capture_open(), 0);
  script.say("private text\r\n");
  drain();
  reader.logoff_position = static_cast<int32_t>(session_capture_position());
  script.say("JSMITH logged off at 12:00\r\n");
  drain();
  EXPECT_EQ(captured(), "\r\nJSMITH logged off at 12:00\r\n");
}

TEST_F(HostReader, CaptureLimitAbortsTheSession) {
  ASSERT_EQ(session_capture_open(), 0);
  ASSERT_EQ(capture_open("mail.tmp"), 0);
  reader.capture_limit = 30;   // the disk has room; the limit does not
  script.say("0123456789\r\n0123456789\r\nmore\r\n");
  drain();
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_EQ(reader.write_error, 1);
  EXPECT_NE(session_text().find("\nFile WRITE Problem!  Aborting Session!\n"), std::string::npos);
  EXPECT_EQ(script.sent, "\x03");
  EXPECT_EQ(notify_beep_count(), 3);
  capture_close();
  EXPECT_EQ(read_file("mail.tmp"), "0123456789\r\n");
  // Each line counts once per file: 12 + 12 in the first line, over 30 in the second.
  EXPECT_EQ(captured(), "0123456789\r\n");
}

TEST_F(HostReader, PasswordEchoIsMaskedOnScreenAndInCapture) {
  ASSERT_EQ(session_capture_open(), 0);
  host_secret_arm("s3cret");
  script.say("Password: ");
  ASSERT_EQ(host_wait_text("word:", 5), 0);
  send_cr_line("s3cret");
  script.say("s3cs3cret\r\nHello s3cret, welcome\r\n");
  drain();
  EXPECT_EQ(script.sent, "s3cret\r");
  std::string text = captured();
  EXPECT_EQ(text.find("s3cs3cret"), std::string::npos) << text;
  EXPECT_NE(text.find("Password: s3c******\r\n"), std::string::npos) << text;
  // Only the echo line is masked; the next line is the host's own text.
  EXPECT_NE(text.find("Hello s3cret"), std::string::npos);
  EXPECT_EQ(session_text().find("s3cs3cret"), std::string::npos);
}

TEST_F(HostReader, EscBeforeLoginStopsThePass) {
  keyboard_feed("<Esc>");
  script.say("CONNECT 2400\r\n");
  char buf[kPassBuffer];
  EXPECT_EQ(host_read_line(40, buf, sizeof buf, nullptr, 0), kReadFound);
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_EQ(script.sent, "\r");
}

TEST_F(HostReader, PatternFoundInPartialLine) {
  script.say("User name: ");
  char buf[kPassBuffer];
  EXPECT_EQ(host_read_line(40, buf, sizeof buf, "name:", 1), kReadFound);
  script.say("Name: ");
  EXPECT_EQ(host_read_line(40, buf, sizeof buf, "name:", 1), kReadQuiet);   // case counts
}

TEST_F(HostReader, LoginWatcher) {
  login_watch("You have 2 new MAIL messages");
  EXPECT_EQ(reader.mail_waiting, 1);
  login_watch("Welcome to QUORRA/Net");
  EXPECT_EQ(reader.goto_service, 1);
  login_watch("PLEASE LOG IN: ");
  EXPECT_EQ(interp.stop_requested, 1);

  interp.stop_requested = 0;
  login_watch("Hello, JSMITH");
  EXPECT_EQ(interp.logged_in, 1);
  login_watch("HI BUSY");
  EXPECT_EQ(interp.stop_requested, 0);
}

TEST_F(HostReader, RefusalsStopTheLogin) {
  for (const char* line : {"User authorization failure", "HI DISCONNECTED", "hi rejecting call"}) {
    interp.stop_requested = 0;
    login_watch(line);
    EXPECT_EQ(interp.stop_requested, 1) << line;
  }
}

TEST_F(HostReader, ErrorAndBusyWatchers) {
  EXPECT_EQ(busy_watch("no carrier"), 1);
  EXPECT_EQ(interp.stop_requested, 1);
  EXPECT_EQ(busy_watch("all is well"), 0);
  EXPECT_EQ(error_watch("Error parsing command"), 1);
  EXPECT_EQ(interp.skip_item, 0);
  EXPECT_EQ(error_watch("No such file"), 1);
  EXPECT_EQ(interp.skip_item, 1);
  EXPECT_EQ(error_watch("File exists, replace?"), 0);
  EXPECT_EQ(script.sent, "Y\r");
}

struct DateCase {
  const char* reference;
  const char* line;
  int filter, once, verdict;
};

TEST_F(HostReader, CatalogWatcherDates) {
  const DateCase cases[] = {
      {"18-DEC-93 10:00", "Date: 17-DEC-1993 09:00", 1, 0, 1},
      {"18-DEC-93 10:00", "Date: 18-DEC-1993 10:01", 1, 0, 3},
      {"18-DEC-93 10:00", "Date: 18-DEC-1993 10:00", 1, 0, 1},
      {"18-DEC-93 10:00", "Date: 02-JAN-2026 08:00", 1, 0, 3},   // across the century
      {"18-DEC-2026 10:00", "Date: 31-DEC-1999 23:59", 1, 0, 1},
      {"18-DEC-2026 10:00", "Date: 18-DEC-2026 10:30", 1, 1, 1},  // once: the time is not read
      {"18-DEC-2026", "Date: 19-DEC-2026 00:00", 1, 0, 3},
      {"18-DEC-2026", "Date: sometime", 1, 0, 2},
      {"18-DEC-2026", "Date: 18-XXX-2026", 1, 0, 2},
      {"18-DEC-2026", "Date: 19-DEC-2026", 0, 0, 0},   // filter off
      {"", "Date: 19-DEC-2026", 1, 0, 3},              // no reference: newer
  };
  for (const DateCase& c : cases) {
    interp.catalog_once = static_cast<int16_t>(c.once);
    EXPECT_EQ(catalog_watch(c.reference, c.line, c.filter), c.verdict) << c.reference << " / " << c.line;
  }
  EXPECT_EQ(catalog_watch("18-DEC-2026", "Dbases: 3 listed", 1), 1);
  EXPECT_EQ(script.sent, "/\r");
}

TEST_F(HostReader, ForumWatcher) {
  snprintf(session.forum_read_command, sizeof session.forum_read_command, "READ NEW");
  script.say("FORUM>");
  script.on("HIGH 41\r", "FORUM>");
  EXPECT_EQ(forum_watch("Forum contains messages 1 - 42", 1), 1);
  EXPECT_EQ(reader.capture_pending_end, 1);
  EXPECT_EQ(script.sent, "HIGH 41\rREAD NEW\r");

  snprintf(session.session_name, sizeof session.session_name, "Jane Smith");
  script.sent.clear();
  EXPECT_EQ(forum_watch("Enter your first and last name", 0), 2);
  EXPECT_EQ(script.sent, "Jane Smith\r\rY\r");

  ASSERT_EQ(capture_open("X.TMP"), 0);
  script.sent.clear();
  EXPECT_EQ(forum_watch("You are a nonmember of this SIG", 1), 4);
  EXPECT_EQ(interp.sig_skip, 1);
  EXPECT_EQ(reader.capture_file, nullptr);
  EXPECT_EQ(script.sent, "\x1a");
}

TEST_F(HostReader, HostSettingsLines) {
  plan.retrieve_mail = 1;
  reader.mail_waiting = 1;
  script.on("/PROMPT 1\r", "OK>");
  script.on("/WIDTH 78\r", "OK>");
  host_prompts_set();
  EXPECT_EQ(script.sent, "/PROMPT 1\r/WIDTH 78\r/BUSY\r");

  script.sent.clear();
  reader.mail_waiting = 0;
  host_prompts_set();
  EXPECT_EQ(script.sent, "/PROMPT 1\r/WIDTH 78\r/LEN 0\r/BUSY\r");
  EXPECT_EQ(interp.logged_in, 1);
}

}  // namespace

namespace {

// Hostile host output: random bytes (with many line ends, prompts and
// markers) through every kind of wait and watcher.  The sanitizers make any
// overrun fail; the session text must still be captured.
TEST_F(HostReader, RandomHostOutputThroughEveryCommand) {
  const char* const lines[] = {"waitfor made a change , N", "answers MAIL> send /NOCC", "login",
                               "newcat 18-DEC-2026 10:00",  "forum A.FRM A.TMP 1",      "waitfor x EXIT:",
                               "check work WS>",            "vapor O",                  "pause 2"};
  const char* const pieces[] = {"\r\n", ">", ":", "?", "-*-", "Date: ", "-2026", "-19", "llo", "ACTION>",
                             "Press RETURN", "m contains messages"};
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  ASSERT_EQ(session_capture_open(), 0);
  for (int round = 0; round < 40; round++) {
    std::string noise;
    while (noise.size() < 3000) {
      if (next() % 4 == 0) {
        noise += pieces[next() % 12];
      } else {
        noise += static_cast<char>(next() & 0xFF);
      }
    }
    script.say(noise);
    interp.automation_active = 3;
    interp.stop_requested = 0;
    reader.capture_pending_end = static_cast<int16_t>(round & 1);
    run_line(lines[round % 9]);
    capture_close();
  }
  session_capture_close();
  EXPECT_GT(read_file("SESSION.TMP").size(), 10000u);
}

}  // namespace
