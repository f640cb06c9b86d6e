// tests/terminal/vttest_test.cpp -- the emulator against a real terminal
// tester: vttest runs on a pseudo-terminal behind socat on 127.0.0.1, the
// session's line dials it through the modem emulator, and the host reader
// passes what comes back through the emulator as a session with VT100 on
// does.  The golden screen has no E's: ESC # 8, which fills the screen with
// them, is ignored.  vttest asks for the terminal's identification before anything
// else, so its menu shows only when the emulator has answered.  (socat
// forks a vttest per connection: the first one only shows it listens.)
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "serial/modem.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tests/session/live_session.h"
#include "tests/support/scratch.h"
#include "vt/vt.h"

namespace {

constexpr int kWaitSeconds = 20;   // for any one screen

// A port on 127.0.0.1 that was free a moment ago.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

bool can_listen(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  int rc = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  close(s);
  return rc == 0;
}

// The 24 lines of the emulator's screen as text.
std::string screen_text() {
  static char dump[kVideoDumpMax];
  video_dump_text(dump, sizeof dump);
  std::string all(dump), out;
  size_t pos = 0;
  for (int line = 0; line < kVtLines; line++) {
    size_t end = all.find('\n', pos);
    out += all.substr(pos, end - pos + 1);
    pos = end + 1;
  }
  return out;
}

class Vttest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    if (system("command -v vttest >/dev/null && command -v socat >/dev/null") != 0) {
      GTEST_SKIP() << "vttest and socat are needed (scripts/deps.sh)";
    }
    live_session_reset();
    cfg->CommPort = 1;
    cfg->BaudRate = 19200;
    unsetenv("ORVIK_COM1");
    port_ = free_port();
    peer_ = fork();
    if (peer_ == 0) {
      setenv("TERM", "vt100", 1);
      char listen[64];
      snprintf(listen, sizeof listen, "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork", port_);
      execlp("socat", "socat", listen, "EXEC:vttest,pty,setsid,ctty,stderr", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !can_listen(port_); i++) usleep(20000);
  }

  void TearDown() override {
    if (session.port_open) line_close();
    session_capture_close();
    if (peer_ > 0) {
      kill(peer_, SIGTERM);
      waitpid(peer_, nullptr, 0);
    }
    ScratchDir::TearDown();
  }

  // Reads the host until the screen (or, before VT100, the session text)
  // holds `what`; false when it did not come in time.
  bool read_until(const char* what) {
    uint64_t deadline = clock_ms() + kWaitSeconds * 1000ull;
    char pass[kPassBuffer];
    while (clock_ms() < deadline) {
      host_read_line(9, pass, sizeof pass, nullptr, 0);
      std::string shown = app.vt100_on ? screen_text() : notify_session_text();
      if (shown.find(what) != std::string::npos) return true;
    }
    return false;
  }

  int port_ = 0;
  pid_t peer_ = -1;
};

TEST_F(Vttest, FirstCursorMovementScreen) {
  session_state_reset();
  session_parameters();
  ASSERT_EQ(line_open(), 0);
  ASSERT_EQ(session_capture_open(), 0);
  char dial[64];
  snprintf(dial, sizeof dial, "ATDT127.0.0.1:%d\r", port_);
  line_put_text(dial);
  ASSERT_TRUE(read_until("CONNECT")) << notify_session_text();

  app.vt100_on = 1;
  ASSERT_TRUE(read_until("Enter choice number")) << "no menu: the identification was not answered\n"
                                                 << screen_text();
  line_put_text("1\r");
  ASSERT_TRUE(read_until("Push <RETURN>")) << screen_text();
  EXPECT_EQ(screen_text(), read_file(std::string(ORVIK_TERMINAL_GOLDEN) + "/vttest_cursor_first.txt"));

  // The capture holds the screen's words and no escape sequence.
  session_capture_close();
  std::string captured = read_file("SESSION.TMP");
  EXPECT_NE(captured.find("Test of cursor movements"), std::string::npos);
  EXPECT_NE(captured.find("free position around it."), std::string::npos);
  EXPECT_EQ(captured.find('\033'), std::string::npos);
}

}  // namespace
