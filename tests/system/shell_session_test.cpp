// The shell before and after a session started from its menu (F1), run as
// the user runs it: the orvik program, headless, against the test service.
// After the session the screen must be the shell again, exactly: the main
// window redrawn with its status area, the bar, the status line.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "tests/support/service_user.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

class ShellSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/mail").c_str()), 0);
    write_file(state_ + "/users.json", "{\"JSMITH\": {\"password\": \"Pw4Test\", \"name\": \"John Smith\"}}");
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  void serve(const std::string& config) {
    write_file(state_ + "/config.json", config);
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    app_reset();
    settings_load();
    service_user_settings("Pw4Test", service_.port());
    settings_save();
  }

  // Runs orvik on the keys; its screens (each <Dump>, then the last one at
  // the end) land in dump.txt.  The clock's columns are blanked, as they
  // never match.
  int run_orvik(const std::string& keys, const std::string& env = "") {
    const char* bin = getenv("ORVIK_BIN");
    if (!bin) {
      ADD_FAILURE() << "ORVIK_BIN is not set";
      return -1;
    }
    write_file("keys.txt", keys);
    std::string cmd = "ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ORVIK_MEMORY=583680 "
                      "ORVIK_COM1= " + env + " " + bin + "/orvik > out.txt 2>&1 < /dev/null";
    int status = system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The dumps, one screen each: 25 text rows, their 25 attribute rows and
  // the blank line that ends a dump.
  std::vector<std::string> screens() {
    std::string all = read_file("dump.txt");
    std::vector<std::string> out;
    std::string screen;
    int rows = 0;
    for (size_t at = 0; at < all.size();) {
      size_t nl = all.find('\n', at);
      std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      at = nl == std::string::npos ? all.size() : nl + 1;
      if (rows == 24 && line.size() >= 80) line.replace(72, 8, "--:--:--");
      screen += line + "\n";
      if (++rows == 51) {
        out.push_back(screen);
        screen.clear();
        rows = 0;
      }
    }
    return out;
  }

  static void expect_golden(const std::string& screen, const char* name) {
    std::string path = std::string(ORVIK_GOLDEN_DIR) + "/" + name + ".txt";
    const char* update = getenv("ORVIK_UPDATE_GOLDEN");
    if (update && update[0] == '1') {
      std::ofstream(path, std::ios::binary) << screen;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(want.empty()) << "no golden file " << path;
    EXPECT_EQ(screen, want) << "screen differs from " << path;
  }

  std::string state_;
  Service service_;
};

// Two new mails come in: afterwards the main window greets them.
TEST_F(ShellSession, AfterASessionTheShellIsWhole) {
  write_file(state_ + "/mail/JSMITH.json",
             "[{\"from\": \"ALICE\", \"subj\": \"Lunch\", \"text\": \"Noon?\\n\"},"
             " {\"from\": \"BOB\", \"subj\": \"Notes\", \"text\": \"Attached.\\n\"}]");
  ASSERT_NO_FATAL_FAILURE(serve("{}"));
  EXPECT_EQ(run_orvik("<Dump><F1>"), 0) << read_file("out.txt");
  std::vector<std::string> shots = screens();
  ASSERT_EQ(shots.size(), 2u) << read_file("out.txt");
  expect_golden(shots[0], "shell_before_session");
  expect_golden(shots[1], "shell_after_session");
  EXPECT_NE(read_file("session.log").find("Logged off at "), std::string::npos);
}

// Every call is refused: four dials, no session, and the shell comes back
// just as it was.  The program's clock runs fifty times fast, so the dial
// waits take seconds.
TEST_F(ShellSession, AfterARefusedCallTheShellIsAsBefore) {
  ASSERT_NO_FATAL_FAILURE(serve("{\"faults\": {\"refuse\": true}}"));
  EXPECT_EQ(run_orvik("<Dump><F1>", "ORVIK_CLOCK_SCALE=50"), 0) << read_file("out.txt");
  std::vector<std::string> shots = screens();
  ASSERT_EQ(shots.size(), 2u) << read_file("out.txt");
  expect_golden(shots[0], "shell_before_session");
  expect_golden(shots[1], "shell_after_refused_call");
  EXPECT_FALSE(file_exists("session.log"));
}

}  // namespace
