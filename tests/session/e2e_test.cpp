// tests/session/e2e_test.cpp -- whole automated sessions through the modem
// emulator against the bundled test service on 127.0.0.1: dial, the route's
// logon, login, logoff, hang-up and the session log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/plan.h"
#include "tests/session/live_session.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

const char* const kPassword = "Secr3tPw";

class SessionEndToEnd : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    live_session_reset();
    tasks_install();
    snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
    password_put(kPassword);
    snprintf(cfg->RealName, sizeof cfg->RealName, "John Smith");
    cfg->CommPort = 1;
    cfg->BaudRate = 19200;
    unsetenv("ORVIK_COM1");
    write_file("users.json", "");
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  // Starts the service for the route with the options (JSON members).
  void serve(const std::string& route, const std::string& options = "") {
    ASSERT_EQ(system(("mkdir -p " + state_).c_str()), 0);
    write_file(state_ + "/users.json",
               std::string("{\"JSMITH\": {\"password\": \"") + kPassword + "\", \"name\": \"John Smith\"}}");
    write_file(state_ + "/config.json", "{" + options + "}");
    ASSERT_EQ(service_.start(state_, route), 0);
    snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", service_.port());
  }

  void run_session(const char* access) {
    snprintf(cfg->Access, sizeof cfg->Access, "%s", access);
    app.session_kind = 0;
    session_run();
  }

  std::string log() { return read_file(state_ + "/log.txt"); }

  void expect_one_log_line() {
    std::string text = read_file("session.log");
    // "Logged off at DATE TIME  [Session Time: hh:mm:ss]" and CR LF, once.
    EXPECT_EQ(text.rfind("Logged off at ", 0), 0u) << text;
    EXPECT_NE(text.find("  [Session Time: "), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n"), text.size() - 2) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "]\r\n") << text;
    std::string capture = read_file("SESSION.TMP");
    EXPECT_NE(capture.find("Hello John Smith"), std::string::npos);
    EXPECT_EQ(capture.find(kPassword), std::string::npos);
    EXPECT_EQ(read_file("session.log").find(kPassword), std::string::npos);
    EXPECT_EQ(interp.automation_active, 0);
  }

  std::string state_;
  Service service_;
};

TEST_F(SessionEndToEnd, Direct) {
  ASSERT_NO_FATAL_FAILURE(serve("direct"));
  run_session("Direct");
  expect_one_log_line();
}

TEST_F(SessionEndToEnd, SprintNet) {
  ASSERT_NO_FATAL_FAILURE(serve("sprintnet"));
  run_session("SprintNet");
  expect_one_log_line();
}

TEST_F(SessionEndToEnd, Tymnet) {
  ASSERT_NO_FATAL_FAILURE(serve("tymnet"));
  run_session("Tymnet");
  expect_one_log_line();
}

TEST_F(SessionEndToEnd, TwentyTwenty) {
  ASSERT_NO_FATAL_FAILURE(serve("2020", "\"nethost\": \"Q2020\""));
  snprintf(cfg->NetHost, sizeof cfg->NetHost, "Q2020");
  run_session("20/20");
  expect_one_log_line();
}

TEST_F(SessionEndToEnd, Ptt) {
  const char* dialogue = "rem the far country's network\r\nwait 1\r\nN20301234\r\nCALL QUORRA\r\n";
  write_file("ptt.txt", dialogue);
  ASSERT_NO_FATAL_FAILURE(serve("ptt"));
  write_file(state_ + "/ptt.txt", dialogue);
  run_session("PTT");
  expect_one_log_line();
}

TEST_F(SessionEndToEnd, RejectedPasswordStopsWithoutLogLine) {
  ASSERT_NO_FATAL_FAILURE(serve("direct", "\"faults\": {\"reject_password\": true}"));
  run_session("Direct");
  EXPECT_FALSE(file_exists("session.log"));
  EXPECT_NE(read_file("SESSION.TMP").find("authorization failure"), std::string::npos);
  EXPECT_EQ(interp.logged_in, 0);
  EXPECT_EQ(app.session_completed, 0);
}

// The service hangs up at once on every call, so no call gets through.
// Each failed dial waits its 30 silent passes for "CONNECT" (over a minute
// of the program's time), so the clock runs fifty times fast here.
TEST_F(SessionEndToEnd, RefusedCallIsTriedFourTimes) {
  ASSERT_NO_FATAL_FAILURE(serve("direct", "\"faults\": {\"refuse\": true}"));
  clock_use_scaled(50);
  run_session("Direct");
  clock_use_real();
  EXPECT_FALSE(file_exists("session.log"));
  EXPECT_EQ(interp.redial_count, -1);
  EXPECT_EQ(interp.logged_in, 0);
  // The service saw four calls, each hung up at once.
  std::string text = log();
  size_t refusals = 0;
  for (size_t at = text.find("] fault refuse"); at != std::string::npos; at = text.find("] fault refuse", at + 1)) {
    refusals++;
  }
  EXPECT_EQ(refusals, 4u) << text;
}

}  // namespace
