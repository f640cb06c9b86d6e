// tests/session/driver_test.cpp -- the driver's dialogues against a scripted
// host: the routes' logons, ptt.txt, login and logoff, the hang-up, the
// session log line, ESC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "platform/video.h"
#include "session/hooks.h"
#include "terminal/online.h"
#include "vt/vt.h"
#include "tests/session/script_host.h"
#include "tests/support/file_faults.h"

namespace {

using SessionDriver = SessionFixture;

TEST_F(SessionDriver, RouteFromAccess) {
  const struct {
    const char* access;
    int route;
  } cases[] = {
      {"Direct", kRouteDirect},       {"SPRINTNET", kRouteSprintNet}, {"Telenet 2400", kRouteSprintNet},
      {"tymnet", kRouteTymnet},       {"20/20", kRoute2020},          {"PTT", kRoutePtt},
      {"", kRouteDirect},             {"Sprint", kRouteDirect},
  };
  for (const auto& c : cases) EXPECT_EQ(route_from_access(c.access), c.route) << c.access;
}

TEST_F(SessionDriver, DirectLogonSendsTwoCrs) {
  session.route = kRouteDirect;
  snprintf(interp.dial_command, sizeof interp.dial_command, "ATDT5551212");
  network_logon();
  EXPECT_EQ(script.sent, "\r\r");
  script.sent.clear();
  snprintf(interp.dial_command, sizeof interp.dial_command, "ATDT08621234");
  network_logon();
  EXPECT_EQ(script.sent, "\r");
}

TEST_F(SessionDriver, SprintNetLogon) {
  session.route = kRouteSprintNet;
  session.session_baud = 2400;
  script.on("@D\r", "\r\nTERMINAL=");
  script.on("C QUORRA\r", "");
  script.on("D1\r\r\r\r", "\r\n@");
  network_logon();
  EXPECT_EQ(script.sent, "@D\rD1\r\r\r\rC QUORRA\r");
  EXPECT_EQ(interp.automation_active, 3);

  script.sent.clear();
  script.rules.clear();
  session.session_baud = 1200;
  script.on("D1\r\r\r\r", "\r\n@");
  network_logon();
  EXPECT_EQ(script.sent, "\rD\rD1\r\r\r\rC QUORRA\r");
}

TEST_F(SessionDriver, TymnetAndTwentyTwentyLogons) {
  session.route = kRouteTymnet;
  session.session_baud = 2400;
  script.on("\rO", "\r\nplease log in: ");
  script.on("QUORRA\r", "QUORRA connected\r\n");
  network_logon();
  EXPECT_EQ(script.sent, "\rOQUORRA\r");
  EXPECT_EQ(interp.automation_active, 3);

  script.sent.clear();
  script.rules.clear();
  session.route = kRoute2020;
  session.session_baud = 1200;
  snprintf(cfg->NetHost, sizeof cfg->NetHost, "Q2020");
  script.on("O", "\r\nplease log in: ");
  script.on("Q2020\r", "Q2020 connected\r\n");
  network_logon();
  EXPECT_EQ(script.sent, "OQ2020\r");
}

TEST_F(SessionDriver, PttDialogue) {
  session.route = kRoutePtt;
  write_file("ptt.txt",
             "rem the network of the far country\r\n"
             "wait 0\r\n"
             "lw\r\n"
             "cw 7\r\n"
             "N1234567\r\n"
             "\r\n"
             "nocr PAD\r\n"
             "\x1a" "never sent\r\n");
  double took = 0;
  uint64_t start = clock_ms();
  network_logon();
  took = static_cast<double>(clock_ms() - start) / 1000.0;
  EXPECT_EQ(script.sent, "N1234567\r\rPAD");
  EXPECT_EQ(app.line_wait, 1);
  EXPECT_EQ(app.char_wait, 7);
  EXPECT_GE(took, 1.0);   // "wait 0" waits one second
  EXPECT_EQ(interp.automation_active, 3);
}

TEST_F(SessionDriver, PttFileMissing) {
  session.route = kRoutePtt;
  network_logon();
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_NE(session_text().find("\nThe script file PTT.TXT is missing!!\n"), std::string::npos);
}

TEST_F(SessionDriver, LoginTypesPasswordButNeverShowsIt) {
  ASSERT_EQ(session_capture_open(), 0);
  snprintf(session.session_user, sizeof session.session_user, "JSMITH");
  snprintf(session.session_password, sizeof session.session_password, "Pa55word");
  script.say("Username: ");
  script.on("JSMITH\r", "JSMITH\r\nPassword: ");
  script.on("Pa55word\r", "Pa55word\r\nHello John Smith, you are connected to QUORRA.\r\nMAIN> ");
  service_login();
  EXPECT_EQ(interp.logged_in, 1);
  EXPECT_EQ(interp.automation_active, 3);
  EXPECT_NE(script.sent.find("Pa55word\r"), std::string::npos);
  session_capture_close();
  std::string text = read_file("SESSION.TMP");
  EXPECT_EQ(text.find("Pa55word"), std::string::npos) << text;
  EXPECT_NE(text.find("Hello John Smith"), std::string::npos);
  EXPECT_EQ(session_text().find("Pa55word"), std::string::npos);
  // Once the login line has gone out, nothing of the password is left in
  // the buffers it went through (a tail of it is enough to give it away).
  auto holds = [](const void* buf, size_t n) { return memmem(buf, n, "55word", 6) != nullptr; };
  EXPECT_FALSE(holds(words.line, sizeof words.line));
  EXPECT_FALSE(holds(words_rest(kMaxWords), kLineBufferSize));
  EXPECT_FALSE(holds(reader.pending, sizeof reader.pending));
  EXPECT_FALSE(holds(reader.secret, sizeof reader.secret));
  EXPECT_FALSE(holds(session.session_password, sizeof session.session_password));
}

TEST_F(SessionDriver, RejectedPasswordStopsCleanly) {
  snprintf(session.session_user, sizeof session.session_user, "JSMITH");
  snprintf(session.session_password, sizeof session.session_password, "wrong");
  script.say("Username: ");
  script.on("JSMITH\r", "Password: ");
  script.on("wrong\r", "\r\nUser authorization failure\r\nUsername: ");
  service_login();
  EXPECT_EQ(interp.logged_in, 0);
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_EQ(script.sent, "JSMITH\rwrong\r");
}

TEST_F(SessionDriver, LogoffAndSessionLogLine) {
  ASSERT_EQ(session_capture_open(), 0);
  session.route = kRouteTymnet;
  script.say("earlier text\r\n");
  host_pause(1);
  script.on("Bye\r",
            "Bye\r\nLogged off at 18-DEC-2026 11:25:47\r\nSession Time: 00:04:12\r\n"
            "please log in: ");
  service_logoff();
  EXPECT_EQ(script.sent, "Bye\r\x1a");
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_GT(reader.logoff_position, 0);
  session_end();
  EXPECT_EQ(read_file("session.log"), "Logged off at 18-DEC-2026 11:25:47  [Session Time: 00:04:12]\r\n");
}

TEST_F(SessionDriver, NoLogoffNoSessionLogLine) {
  ASSERT_EQ(session_capture_open(), 0);
  script.say("Logged off at 18-DEC-2026 11:25:47\r\nSession Time: 00:04:12\r\n");
  host_pause(3);
  session_end();
  EXPECT_FALSE(file_exists("session.log"));
}

TEST_F(SessionDriver, SessionLogReadsLongCaptureInPieces) {
  std::string before(300, 'x');
  write_file("SESSION.TMP", before + "\r\n" + std::string(100, 'y') + "\r\nJOE off at noon\r\n" +
                                "session time: 1:00\r\nLogged off at 2\r\n");
  reader.logoff_position = 302;
  session_log_append();
  session_log_append();
  EXPECT_EQ(read_file("session.log"),
            "JOE off at noon  [session time: 1:00]\r\nJOE off at noon  [session time: 1:00]\r\n");
}

TEST_F(SessionDriver, WritesThatFailAtTheEndOfASessionAreReported) {
  // SESSION.TMP: the last of the text waits in the buffer until the close.
  ASSERT_EQ(session_capture_open(), 0);
  capture_line("Logged off at noon", 1);
  faults_install(FileFault{fault_op(kDosWrite), 1, ENOSPC});
  session_capture_close();
  faults_remove();
  EXPECT_NE(std::string(notify_session_text()).find("File Close Problem!"), std::string::npos);

  // session.log: the line goes in whole or not at all.
  write_file("SESSION.TMP", "JOE off at noon\r\nSession Time: 1:00\r\n");
  write_file("session.log", "earlier line\r\n");
  reader.logoff_position = 0;
  faults_install(FileFault{fault_op(kDosWrite), 1, ENOSPC});
  session_log_append();
  faults_remove();
  EXPECT_EQ(read_file("session.log"), "earlier line\r\n");
  EXPECT_EQ(notify_beep_count(), 2);
  EXPECT_NE(std::string(notify_session_text()).find("session.log cannot be written"), std::string::npos);
  session_log_append();
  EXPECT_EQ(read_file("session.log"), "earlier line\r\nJOE off at noon  [Session Time: 1:00]\r\n");
}

TEST_F(SessionDriver, HangupSequence) {
  script.carrier = 0;
  modem_hangup_sequence();
  EXPECT_EQ(script.hangups, 0);
  EXPECT_EQ(script.sent, "");

  script.carrier = 1;
  modem_hangup_sequence();
  EXPECT_EQ(script.hangups, 1);
  EXPECT_EQ(script.sent, "");
}

TEST_F(SessionDriver, EscWhileDialingEndsTheSession) {
  EXPECT_EQ(session_esc_handler(27), 1);
  EXPECT_EQ(script.sent, "\r");
  EXPECT_EQ(interp.automation_active, 0);
}

TEST_F(SessionDriver, AltVTogglesVt100) {
  EXPECT_EQ(session_esc_handler(kKeyAltV), 0);
  EXPECT_EQ(app.vt100_on, 1);
  EXPECT_EQ(vt_state.prepared, 1);   // switching on prepares the emulator's screen
  EXPECT_EQ(session_esc_handler('a'), 0);
}

// With VT100 on, typed keys go out as a VT100 keyboard sends them; the
// hot keys a screen lends are offered every extended key first.
TEST_F(SessionDriver, KeysThroughTheVt100Table) {
  static int offered;
  static const SessionHooks kHot = {.hot_key = [](int code) {
    offered = code;
    return code == 256 + 0x26 ? 1 : 0;
  }};
  session_hooks_install(&kHot);
  vt_set_send([](int byte) { line_put(byte); });
  app.vt100_on = 1;
  vt_prepare();
  session_key(0x4800);
  session_key(0x1E61);
  session_key(0x0E08);
  EXPECT_EQ(script.sent, "\033[Aa\x7f");
  EXPECT_EQ(offered, 256 + 0x48);
  script.sent.clear();
  session_key(0x2600);   // taken by the hot key: nothing to the host
  EXPECT_EQ(script.sent, "");
  app.vt100_on = 0;
  session_key(0x1E61);
  EXPECT_EQ(script.sent, "a");
}

TEST_F(SessionDriver, EscInManualModeOpensOptionsLogoffEnds) {
  online_install();
  interp.logged_in = 1;
  session.manual_mode = 1;
  keyboard_feed("4");
  script.on("Bye\r", "Logged off at x\r\nSession Time: 0\r\n");
  EXPECT_EQ(session_esc_handler(27), 1);
  EXPECT_EQ(script.sent, "\x1a" "Bye\r");
  EXPECT_EQ(session.manual_mode, 3);
  EXPECT_EQ(interp.automation_active, 0);
}

TEST_F(SessionDriver, EscInOptionsReturnsToTheSession) {
  online_install();
  interp.logged_in = 1;
  session.manual_mode = 1;
  keyboard_feed("<Esc>");
  EXPECT_EQ(session_esc_handler(27), 0);
  EXPECT_EQ(notify_beep_count(), 1);
  EXPECT_EQ(interp.automation_active, 3);

  script.carrier = 0;   // no carrier: the session is over without a menu
  EXPECT_EQ(session_esc_handler(27), 1);
  EXPECT_EQ(interp.automation_active, 0);
}

// The 25 screen rows as text.
std::vector<std::string> screen_rows() {
  static char dump[kVideoDumpMax];
  video_dump_text(dump, sizeof dump);
  std::vector<std::string> rows;
  std::string all(dump);
  for (size_t at = 0; rows.size() < 25 && at < all.size();) {
    size_t end = all.find('\n', at);
    rows.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

TEST_F(SessionDriver, OnlineWindowIsTheSessionScreen) {
  video_reset();
  online_window_open();
  notify_session("first\nsecond\rSE");
  std::vector<std::string> rows = screen_rows();
  // Text starts after the frame's left edge (one glyph, three UTF-8 bytes).
  auto text_at = [&rows](int row, size_t n) { return rows[static_cast<size_t>(row)].substr(3, n); };
  EXPECT_NE(rows[0].find("ONLINE"), std::string::npos);
  EXPECT_EQ(text_at(1, 6), "first ");
  EXPECT_EQ(text_at(2, 7), "SEcond ");
  for (int i = 0; i < 30; i++) notify_sessionf("line %d\n", i);
  rows = screen_rows();
  EXPECT_EQ(text_at(21, 8), "line 29 ");   // scrolled up inside the frame
  EXPECT_EQ(text_at(20, 8), "line 28 ");
  notify_session("\f");
  rows = screen_rows();
  EXPECT_EQ(text_at(21, 8), "        ");
}

TEST_F(SessionDriver, ModemWindowKeys) {
  EXPECT_EQ(modem_window_key('x'), 0);
  EXPECT_EQ(script.sent, "x");
  EXPECT_EQ(modem_window_key(3), 1);   // ^C ends the window ...
  EXPECT_EQ(interp.redial_count, 5);
  session.realtime_seen = 1;
  EXPECT_EQ(modem_window_key(3), 0);   // ... unless a real-time session ran before
  EXPECT_EQ(script.sent, "x\x03");
  EXPECT_EQ(modem_window_key(27), 1);
  EXPECT_EQ(interp.automation_active, 0);

  interp.automation_active = 3;
  interp.logged_in = 1;
  EXPECT_EQ(modem_window_key(27), 0);
  EXPECT_EQ(session.manual_mode, 1);
  EXPECT_NE(session_text().find("Automated Session OFF."), std::string::npos);
}

}  // namespace
