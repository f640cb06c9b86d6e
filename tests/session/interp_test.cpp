// tests/session/interp_test.cpp -- script lines against a scripted host:
// the prefix and skip rules, the commands' waits and failure rules.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/notify.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "tests/session/script_host.h"

namespace {

using ScriptInterp = SessionFixture;

// Seconds of (manual) clock a call takes.
template <typename F>
double seconds_of(F f) {
  uint64_t start = clock_ms();
  f();
  return static_cast<double>(clock_ms() - start) / 1000.0;
}

struct SendCase {
  const char* line;
  int16_t skip_item;
  const char* sent;
};

TEST_F(ScriptInterp, PrefixRulesDecideWhatIsSent) {
  const SendCase cases[] = {
      {"2send MAIL", 0, ""},
      {"1send /", 0, "/\r"},
      {"1send /", 1, ""},
      {"send /", 1, ""},
      {"3send x", 0, "x\r"},
      {"4send y", 1, "y\r"},
      {"send cr", 0, "\r"},
      {"send CR LF", 0, "CR LF\r"},
      {"sx two  blanks", 0, "two  blanks\r"},
      {"Send upper", 0, ""},   // an upper-case letter selects nothing
      {"1", 0, ""},
      {"dummy", 0, ""},
  };
  for (const SendCase& c : cases) {
    script.sent.clear();
    interp.skip_item = c.skip_item;
    run_line(c.line);
    EXPECT_EQ(script.sent, c.sent) << c.line;
  }
}

TEST_F(ScriptInterp, GroupFourClearsEverySkipFlag) {
  interp.skip_item = interp.group3_failed = interp.group3_active = interp.sig_skip = 1;
  script.say("MAIN> ");
  EXPECT_EQ(run_line("4answers > exit"), 0);
  EXPECT_EQ(script.sent, "exit\r");
  EXPECT_EQ(interp.skip_item | interp.group3_failed | interp.group3_active | interp.sig_skip, 0);
}

TEST_F(ScriptInterp, GroupThreeAndSigSkip) {
  interp.group3_failed = 1;
  run_line("3send a");
  EXPECT_EQ(script.sent, "");
  run_line("send b");   // an unprefixed line clears the failure and runs
  EXPECT_EQ(script.sent, "b\r");
  EXPECT_EQ(interp.group3_failed, 0);

  interp.sig_skip = 1;
  run_line("send c");
  run_line("1send d");
  EXPECT_EQ(script.sent, "b\rd\r");
}

TEST_F(ScriptInterp, SkippedItemEndsAtMailitOrGroupMarks) {
  interp.skip_item = 1;
  write_file("M1.MAI", "text\r\n");
  run_line("mailit M1.MAI");
  EXPECT_EQ(interp.skip_item, 0);
  EXPECT_EQ(script.sent, "");
  run_line("send next");
  EXPECT_EQ(script.sent, "next\r");

  interp.skip_item = 1;
  run_line("jj,jj,jj");
  EXPECT_EQ(interp.skip_item, 0);
  EXPECT_EQ(interp.item_group, 1);
  interp.skip_item = 1;
  run_line("kk,kk,kk");
  EXPECT_EQ(interp.item_group | interp.skip_item, 0);
}

TEST_F(ScriptInterp, ClassifyFlagsApplyEvenWhenSkipped) {
  interp.skip_item = 1;
  ASSERT_EQ(capture_open("X.TPC"), 0);
  run_line("textoff");
  run_line("i 18-DEC-2026");
  run_line("o 18-DEC-2026");
  run_line("forum a b 1");
  EXPECT_EQ(reader.capture_file, nullptr);
  EXPECT_EQ(interp.catalog_once, 1);
  EXPECT_EQ(interp.subject_retry, 1);
  EXPECT_EQ(interp.forum_mode, 1);
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, StopRequestedStopsBeforeTheLine) {
  interp.stop_requested = 1;
  EXPECT_EQ(run_line("send x"), 1);
  EXPECT_EQ(script.sent, "");
  EXPECT_EQ(interp.automation_active, 0);
}

TEST_F(ScriptInterp, EnditStillRunsTheNextLine) {
  EXPECT_EQ(run_line("endit"), 1);
  EXPECT_EQ(interp.logged_in, 1);
  EXPECT_EQ(run_line("send still"), 1);
  EXPECT_EQ(script.sent, "still\r");
  EXPECT_EQ(host_pause(5), 1);   // waits return at once
}

TEST_F(ScriptInterp, AnswersReplies) {
  script.say("End session: ");
  run_line("answers n: ^Z");
  EXPECT_EQ(script.sent, "\x1a");
  script.say("Ready> ");
  run_line("answers y> NULL");
  EXPECT_EQ(script.sent, "\x1a");
  script.say("To: ");
  run_line("answers To: JSMITH  and  co");
  EXPECT_EQ(script.sent, "\x1a" "JSMITH  and  co\r");
  EXPECT_EQ(interp.automation_active, 3);
}

TEST_F(ScriptInterp, AnswersWaitLongerThanSubjectPrompts) {
  double subj = seconds_of([] { answer("Subj:", "x"); });
  interp.automation_active = 3;
  interp.stop_requested = 0;
  double other = seconds_of([] { answer("To:", "x"); });
  // 6 and 30 silent passes of 40 ticks.
  EXPECT_NEAR(subj, 6 * 40 / 18.2, 0.5);
  EXPECT_NEAR(other, 30 * 40 / 18.2, 1.0);
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, AnswersFailureRules) {
  // Inside an item group: the item fails, the rest of it is skipped.
  interp.item_group = 1;
  EXPECT_EQ(run_line("answers To: X"), 0);
  EXPECT_EQ(interp.skip_item, 1);
  EXPECT_EQ(script.sent, std::string("/\r\0", 3));

  // In group 3: the group fails, the automation goes on.
  interp.item_group = interp.skip_item = 0;
  script.sent.clear();
  EXPECT_EQ(run_line("3answers SUBMIT> des"), 0);
  EXPECT_EQ(interp.group3_failed, 1);

  // A forum subject prompt gets one more try after a CR.
  interp.group3_active = interp.group3_failed = 0;
  interp.forum_mode = 1;
  script.on("\r", "Subject: ");
  EXPECT_EQ(run_line("answers bj Hello"), 0);
  EXPECT_EQ(script.sent, "\rHello\r");

  // A subject retry appends "-".
  interp.forum_mode = 0;
  interp.subject_retry = 1;
  script.sent.clear();
  script.on(std::string("/\r\0", 3), "Subject: ");
  EXPECT_EQ(run_line("answers bj Re: x"), 0);
  EXPECT_EQ(script.sent, std::string("/\r\0Re: x-\r", 10));

  // Otherwise the automation stops.
  interp.subject_retry = 0;
  EXPECT_EQ(run_line("answers MAIL> x"), 1);
}

TEST_F(ScriptInterp, CheckStopsWhenTheTextDoesNotCome) {
  script.on("work\r", "WS> ");
  EXPECT_EQ(run_line("check work WS>"), 0);
  EXPECT_EQ(run_line("check work WS>"), 1);   // the rule fired once only
}

TEST_F(ScriptInterp, WaitforCommaFormAnswers) {
  script.say("You made a change\r\nSave it? ");
  EXPECT_EQ(run_line("waitfor made a change , N"), 0);
  EXPECT_EQ(script.sent, "N\r");
  EXPECT_EQ(interp.carrier_watch, 1);
}

TEST_F(ScriptInterp, WaitforText) {
  script.say("line one\r\nYou are now CONNECTED to QUORRA\r\n");
  EXPECT_EQ(run_line("waitfor connected"), 0);
  EXPECT_EQ(interp.carrier_watch, 1);

  // Not seen before a prompt: the line ends without failing.
  interp.carrier_watch = 0;
  script.say("nothing here\r\nMAIN> ");
  EXPECT_EQ(run_line("waitfor quit:"), 0);
  EXPECT_EQ(interp.carrier_watch, 0);

  // A partial line that holds the text counts when the host goes quiet.
  script.say("type quit: ");
  EXPECT_EQ(run_line("waitfor quit:"), 0);
  EXPECT_EQ(interp.carrier_watch, 1);
}

TEST_F(ScriptInterp, WaitforPromptKinds) {
  script.say("Welcome to the forum\r\nDUMMY>");
  EXPECT_EQ(run_line("waitfor FORUM>"), 0);
  EXPECT_EQ(script.rx_pos, script.rx.size());

  script.say("Your choice (EXIT: ");
  EXPECT_EQ(run_line("waitfor x EXIT:"), 0);
  EXPECT_EQ(script.rx_pos, script.rx.size());
}

TEST_F(ScriptInterp, WaitforBusyStopsBeforeCarrierWatch) {
  script.say("BUSY\r\n");
  EXPECT_EQ(run_line("waitfor connected"), 1);
}

TEST_F(ScriptInterp, WaitforGroupThreeFailure) {
  interp.group3_active = 1;
  script.say("SUBMIT> ");
  EXPECT_EQ(run_line("3waitfor Help"), 0);
  EXPECT_EQ(interp.group3_failed, 1);
}

TEST_F(ScriptInterp, QuestionWithoutPromptIsAnsweredWithCr) {
  char reply[kReplyBuffer];
  script.say("Are you sure?");
  EXPECT_EQ(host_read_reply(reply, 2), 1);
  EXPECT_EQ(script.sent.substr(0, 1), "\r");
}

TEST_F(ScriptInterp, LostCarrierStopsReplyWaitsAfterTheLastWords) {
  interp.carrier_watch = 1;
  script.carrier = 0;
  script.say("Logged off at 12:00\r\nSession Time: 00:01:00\r\n");
  EXPECT_EQ(run_line("waitfor ime:"), 0);   // read although the line has dropped
  char reply[kReplyBuffer];
  EXPECT_EQ(host_read_reply(reply, 30), 1);
  EXPECT_EQ(interp.automation_active, 0);
}

TEST_F(ScriptInterp, DialRedialsFourTimesInAll) {
  snprintf(interp.dial_command, sizeof interp.dial_command, "unused");
  EXPECT_EQ(run_line("login ATDT5551212"), 1);
  std::string one = "ATDT5551212\r";
  EXPECT_EQ(script.sent, one + one + one + one);
  EXPECT_EQ(interp.redial_count, -1);
  EXPECT_STREQ(interp.dial_command, "ATDT5551212");
}

TEST_F(ScriptInterp, DialSucceedsOnSecondAttempt) {
  script.on("ATDT1\r", "NO CARRIER\r\n");
  // The second attempt: the rule for the same text is already spent, so
  // add one that answers the second.
  script.on("ATDT1\rATDT1\r", "CONNECT 2400\r\n");
  EXPECT_EQ(run_line("login ATDT1"), 0);
  EXPECT_EQ(interp.redial_count, 2);
  EXPECT_EQ(script.hangups, 1);   // the carrier was on after the failed try
}

TEST_F(ScriptInterp, LoginReadsTheGreeting) {
  script.say("Welcome to QUORRA/NET\r\nservice?");
  script.on("GO QUORRA\r", "Hello JSMITH\r\nYou have 1 new MAIL message\r\nMAIN> ");
  EXPECT_EQ(run_line("login"), 0);
  EXPECT_EQ(interp.logged_in, 1);
  EXPECT_EQ(interp.press_return_done, 1);
  EXPECT_EQ(reader.mail_waiting, 1);
  EXPECT_EQ(interp.at_main_prompt, 1);
  EXPECT_EQ(script.sent.substr(0, 1), "\r");   // the "?" got its CR
  EXPECT_NE(script.sent.find("GO QUORRA\r"), std::string::npos);
}

TEST_F(ScriptInterp, LoginRefusedStops) {
  script.say("User authorization failure\r\nPlease log in: ");
  EXPECT_EQ(run_line("login"), 1);
  EXPECT_EQ(interp.logged_in, 0);
}

TEST_F(ScriptInterp, LoginRealtimeSkipsTheSettings) {
  plan.retrieve_mail = 1;
  script.say("Hello\r\nFORUM> ");
  EXPECT_EQ(run_line("login realtime"), 0);
  EXPECT_EQ(session.realtime_login, 1);
  EXPECT_EQ(plan.retrieve_mail, 0);
  EXPECT_EQ(interp.at_main_prompt, 0);
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, LoginTty) {
  EXPECT_EQ(run_line("login TTY"), 0);
  EXPECT_EQ(script.sent, "\r");
  EXPECT_NE(session_text().find(" (Attempting TTY login)\n"), std::string::npos);
}

TEST_F(ScriptInterp, VaporForms) {
  script.on("@D\r@D\r", "TERMINAL=\r\n");
  EXPECT_EQ(run_line("vapor @"), 0);
  EXPECT_EQ(script.sent, "@D\r@D\r");

  script.sent.clear();
  script.on("O\rO", "please log in:\r\n");
  EXPECT_EQ(run_line("vapor o"), 0);
  EXPECT_EQ(script.sent, "O\rO");

  script.sent.clear();
  run_line("vapor HELLO");
  EXPECT_EQ(script.sent, std::string("HELLO\0", 6));
}

TEST_F(ScriptInterp, NewcatStopsAtOlderEntry) {
  ASSERT_EQ(capture_open("X.DB"), 0);
  script.say("Title: one\r\nDate: 19-DEC-2026 10:00\r\nmore\r\nACTION>");
  script.on("n\r", "Title: two\r\nDate: 01-DEC-2026 10:00\r\nACTION>");
  EXPECT_EQ(run_line("newcat 18-DEC-2026 09:00"), 0);
  EXPECT_EQ(script.sent, "n\r");   // the newer entry asked for the next one
  EXPECT_EQ(reader.action_watch, 0);
}

TEST_F(ScriptInterp, NewcatEndsAtOnceWithoutData) {
  script.say("ACTION>");
  EXPECT_EQ(run_line("newcat 18-DEC-2026 09:00"), 0);
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, CatalogOnceEndsAfterTheFirstPrompt) {
  ASSERT_EQ(capture_open("X.DB"), 0);
  script.say("Date: 19-DEC-2026 10:00\r\nACTION>");
  EXPECT_EQ(run_line("i 18-DEC-2026"), 0);
  EXPECT_EQ(interp.catalog_once, 0);
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, PauseAndDrain) {
  EXPECT_NEAR(seconds_of([] { run_line("pause 3"); }), 3 * 20 / 18.2, 0.3);
  EXPECT_NEAR(seconds_of([] { run_line("u"); }), 60 * 20 / 18.2, 1.0);
  script.say("left over");
  run_line("z");
  EXPECT_EQ(script.sent, "\x1a");
  EXPECT_NE(session_text().find("left over"), std::string::npos);
}

TEST_F(ScriptInterp, ForumReadsIntoTheCapture) {
  snprintf(session.forum_read_command, sizeof session.forum_read_command, "READ NEW");
  script.say("Welcome to the Travel SIG\r\nForum contains messages 1 - 42\r\nFORUM> ");
  script.on("HIGH 41\r", "FORUM> ");
  script.on("READ NEW\r", "Message 41\r\ntext\r\n-*-\r\nFORUM> ");
  EXPECT_EQ(run_line("forum TRAVEL.FRM TRAVEL.TMP 1"), 0);
  EXPECT_EQ(script.sent, "HIGH 41\rREAD NEW\r");
  EXPECT_EQ(interp.forum_mode, 1);
  while (script.rx_pos < script.rx.size()) host_pause(1);
  capture_close();
  EXPECT_EQ(app.captures_waiting, 1);
  EXPECT_NE(read_file("TRAVEL.TMP").find("Message 41\r\ntext\r\n-*-\r\n"), std::string::npos);
}

// What the host sends after a typed message and its ^Z decides the item:
// its prompt confirms it; a dropped line leaves it queued unless the host
// had already answered the end of the text; silence on a live line fails it.
TEST_F(ScriptInterp, MessageMarkedByTheHostsAnswer) {
  const struct {
    const char* host;
    int carrier;
    int16_t state;
  } cases[] = {
      {"^Z\r\nMessage 9 added.\r\nFORUM> ", 1, kStateSent},
      {"^Z\r\nMessage 9 added.\r\n", 0, kStateSent},
      {"^Z\r\n", 0, kStatePending},
      {"^Z\r\n\r\nNO CARRIER\r\n", 0, kStatePending},
      {"^Z\r\n3\r\n", 0, kStatePending},
      {"last line of the text\r\n", 0, kStatePending},
      {"^Z\r\n\r\n", 0, kStatePending},
      {"", 1, kStateFailed},
  };
  mailbox_reset();
  mailbox_startup();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    mail_new_outgoing("ALICE", "Hello", "", "PENDING", kOriginMail);
    ASSERT_EQ(mail_find_pending(kKindMail, 0), 1);
    int number = mailbox.rec.number;
    interp_reset();
    interp.automation_active = 3;
    interp.logged_in = interp.carrier_watch = 1;
    script = ScriptHost{};
    script.say(c.host);
    script.carrier = c.carrier;
    mark_when_confirmed();
    ASSERT_EQ(mail_find_number(number), 0);
    EXPECT_EQ(mailbox.rec.state, c.state);
    if (c.state == kStatePending) mail_delete();   // out of the next case's way
  }
}

TEST_F(ScriptInterp, TransfersStopWithoutOk) {
  write_file("NOTE.TXT", "plain text\r\n");
  script.say("Is NOTE.TXT a text file (Y/N)? ");
  EXPECT_EQ(run_line("xmodem NOTE.TXT go page ID 1"), 1);
  EXPECT_EQ(script.sent, "Y\r");

  interp_reset();
  interp.automation_active = 3;
  script.sent.clear();
  EXPECT_EQ(run_line("ymodem Default"), 1);
  EXPECT_EQ(interp.download_number, 0);   // no name was taken
  EXPECT_EQ(script.sent, "");
}

TEST_F(ScriptInterp, EscAfterLoginAsksForManualMode) {
  interp.logged_in = 1;
  keyboard_feed("<Esc>");
  script.say("MAIL> ");
  EXPECT_EQ(run_line("answers To: x"), 1);
  EXPECT_EQ(session.realtime_login, 2);
  EXPECT_EQ(session.manual_mode, 1);
}

}  // namespace
