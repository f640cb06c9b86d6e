// tests/transfer/frontend_test.cpp -- the front end's own behaviour: the
// protocol choice, the progress lines and the session's Esc, the ASCII
// upload's lines.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "tests/serial/serial_fixture.h"
#include "tests/support/scratch.h"
#include "tests/transfer/peers.h"
#include "transfer/meter.h"
#include "transfer/transfer.h"
#include "transfer/xmodem.h"

namespace {

TEST(ProtocolChoice, MapsMenuChoicesToCodes) {
  transfer_reset();
  notify_reset();
  const int16_t want[] = {0, 1, 2, 5, 3, 4};
  for (int choice = 1; choice <= 6; choice++) {
    protocol_from_choice(choice);
    EXPECT_EQ(transfer_protocol, want[choice - 1]) << choice;
  }
  protocol_from_choice(7);   // Ascii: the caller's own transfer
  EXPECT_EQ(transfer_protocol, 4);
  EXPECT_EQ(notify_beep_count(), 0);
  protocol_from_choice(9);
  EXPECT_EQ(notify_beep_count(), 1);
  EXPECT_EQ(transfer_protocol, 4);
}

TEST(ProgressLines, OneLinePerEvent) {
  struct {
    int protocol, event;
    const char* text;
    long number;
    const char* line;
  } cases[] = {
      {0, 0, "Unable to find/open file", 0, "             Unable to find/open file\n"},
      {0, 0, "Time-out", 4, "Time-out\n"},
      {0, 2, "a.txt", 17, "Sending a.txt, 17 blocks\n"},
      {4, 2, "a.txt  9 bytes", 0, "Sending a.txt  9 bytes\n"},
      {0, 7, "Init", 1, "Init\n"},
      {0, 7, "CRC", 3, "Error 3 CRC\n"},
      {0, 8, "Dup", 5, "Block 5 Dup OK\r"},
      {0, 9, "dl/x.zip", 12, "Receiving dl/x.zip (12 blocks)\n"},
      {4, 9, "x.zip", 0, "Receiving x.zip\n"},
      {0, 10, "HostXfer", 0, "From HostXfer\n"},
      {0, 11, "9000", 3, "Total files: 3   Total bytes: 9000\n"},
      {0, 3, "Sent block ", 7, "Sent block  7\r"},
      {4, 3, " CRC-32", 2048, " CRC-32\r"},
      {0, 1, "two\r\nlines", 9, "two  lines\n"},
  };
  keyboard_set_headless(1);
  for (const auto& c : cases) {
    notify_reset();
    transfer_protocol = int16_t(c.protocol);
    EXPECT_EQ(transfer_progress(c.event, c.text, c.number), 1);
    EXPECT_STREQ(notify_session_text(), c.line) << c.event << " " << c.text;
  }
}

// The keys are the session's: its hooks read them.
TEST(ProgressLines, EscAbortsOtherKeysAreDropped) {
  keyboard_reset();
  keyboard_set_headless(1);
  session_state_reset();
  notify_reset();
  ASSERT_EQ(keyboard_feed("x"), 0);
  EXPECT_EQ(transfer_progress(1, "one", 3), 1);
  EXPECT_EQ(keyboard_read(), 0);   // the x was taken
  ASSERT_EQ(keyboard_feed("<Esc>"), 0);
  EXPECT_EQ(transfer_progress(1, "two", 3), 0);
  EXPECT_STREQ(notify_session_text(), "one\nAborting...\n");
  transfer_install_hooks(nullptr);
}

TEST(ProgressLines, WithoutAnAbortHookNothingStops) {
  transfer_reset();
  notify_reset();
  EXPECT_EQ(transfer_progress(1, "one", 3), 1);
  EXPECT_STREQ(notify_session_text(), "one\n");
}

// Esc in the middle of a transfer with an lrzsz program, through the
// session's hooks: "Aborting...", the engine's cancel message, and the
// other side does not finish either.
struct AbortCase {
  const char* name;
  int16_t code;
  bool we_send;
  std::vector<std::string> peer;
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class FrontendAbort : public ScratchDir, public ::testing::WithParamInterface<AbortCase> {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    serial_reset_all();
    transfer_reset();
    xmodem_reset();
    meter_reset();
    keyboard_reset();
    keyboard_set_headless(1);
    session_state_reset();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    line_bind_fds(1, fds_[0], fds_[0]);
    ASSERT_EQ(com_install(0, 8192, 4096), 1);
    com_set_line(115200, 8, 0, 1);
    com_set_flow(kFlowRtsReceive | kFlowCtsTransmit);
    // The user presses Esc once the data is flowing.
    progress_calls = 0;
    session_hooks = transfer_hooks();
    TransferHooks h = session_hooks;
    h.abort_requested = [] {
      if (++progress_calls == 40) keyboard_feed("<Esc>");
      return session_hooks.abort_requested();
    };
    transfer_install_hooks(&h);
  }
  void TearDown() override {
    com_close_all();
    serial_reset_all();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
    transfer_reset();
    ScratchDir::TearDown();
  }
  int fds_[2] = {-1, -1};
  static inline int progress_calls;
  static inline TransferHooks session_hooks;
};

TEST_P(FrontendAbort, EscStopsTheTransferAndThePeer) {
  const AbortCase& c = GetParam();
  const size_t size = 2 << 20;
  std::string ours = make_dir("ours"), theirs = make_dir("theirs");
  std::string data = random_bytes(size, 17);
  spill((c.we_send ? ours : theirs) + "/big.bin", data);
  ASSERT_EQ(chdir(ours.c_str()), 0);
  int pid = start_side(Side{c.peer, theirs}, fds_[1], dir_ + "/peer.log");
  close(fds_[1]);
  fds_[1] = -1;
  transfer_protocol = c.code;
  snprintf(transfer_request, sizeof transfer_request, "%s", c.we_send ? "big.bin" : "");
  EXPECT_EQ(transfer_run(c.we_send ? 1 : 0), 1);
  std::string text = notify_session_text();
  EXPECT_NE(text.find("Aborting...\nCancelled by operator\n"), std::string::npos)
      << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
  EXPECT_GT(progress_calls, 40);
  // The line goes, for a peer that took the cancel for data.
  com_close_all();
  close(fds_[0]);
  fds_[0] = -1;
  EXPECT_NE(finish_side(pid, 30), 0) << slurp(dir_ + "/peer.log");
  std::string got = slurp((c.we_send ? theirs : ours) + "/big.bin");
  EXPECT_LT(got.size(), size);
  EXPECT_EQ(data.compare(0, got.size(), got), 0) << "the part that came is not the file's start";
}

INSTANTIATE_TEST_SUITE_P(
    Engines, FrontendAbort,
    ::testing::Values(AbortCase{"zmodem_receive", 4, false, {"sz", "-y", "big.bin"}},
                      AbortCase{"zmodem_send", 4, true, {"rz", "-y"}},
                      AbortCase{"ymodem_receive", 5, false, {"sb", "-k", "big.bin"}},
                      AbortCase{"ymodem_send", 5, true, {"rb", "-y"}}),
    [](const auto& info) { return std::string(info.param.name); });

class TextUpload : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    ASSERT_EQ(chdir(scratch_.c_str()), 0);
    ASSERT_EQ(com_install(0, 8192, 4096), 1);
    app_reset();
  }
  std::string sent() {
    while (!com_tx_empty()) pc_service();
    pump();
    return peer->from_uart;
  }
  std::string scratch_ = "/tmp";
};

TEST_F(TextUpload, LongLinesBreakAtBlanksAndParagraphsFlowOn) {
  char tmpl[] = "/tmp/orvik-textup-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/t.txt";
  std::string para;
  for (int i = 0; i < 8; i++) para += (i ? " word" : "word") + std::to_string(i) + " abcdefgh";
  // A hard-wrapped paragraph (its line ends run on), an empty line, a last line.
  spill(file, para + "\r\ncontinued here\r\n\r\nlast\r\n");
  EXPECT_EQ(text_upload(file.c_str()), 0);
  std::string out = sent();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < out.size(); i++)
    if (out[i] == '\r') {
      lines.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  ASSERT_GE(lines.size(), 4u) << out;
  for (const std::string& l : lines) EXPECT_LE(l.size(), 79u) << l;
  std::string joined;
  for (const std::string& l : lines) joined += l + "|";
  EXPECT_NE(joined.find("word7 abcdefgh continued here|"), std::string::npos) << joined;
  EXPECT_NE(joined.find("|last|"), std::string::npos) << joined;
  EXPECT_EQ(out.find('\n'), std::string::npos);
  std::string cmd = std::string("rm -rf ") + tmpl;
  EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(TextUpload, MissingFileIsReported) {
  EXPECT_EQ(text_upload("/nonexistent/none.txt"), 1);
  EXPECT_NE(std::string(notify_session_text()).find("Can not open text file /nonexistent/none.txt"),
            std::string::npos);
}

}  // namespace
