// tests/transfer/frontend_test.cpp -- the front end's own behaviour: the
// protocol choice, the progress lines and Esc, the ASCII upload's lines.
#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "platform/keyboard.h"
#include "tests/serial/serial_fixture.h"
#include "tests/support/scratch.h"
#include "tests/transfer/peers.h"
#include "transfer/transfer.h"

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

TEST(ProgressLines, EscAbortsOtherKeysAreDropped) {
  keyboard_reset();
  keyboard_set_headless(1);
  notify_reset();
  ASSERT_EQ(keyboard_feed("x"), 0);
  EXPECT_EQ(transfer_progress(1, "one", 3), 1);
  EXPECT_EQ(keyboard_read(), 0);   // the x was taken
  ASSERT_EQ(keyboard_feed("<Esc>"), 0);
  EXPECT_EQ(transfer_progress(1, "two", 3), 0);
  EXPECT_STREQ(notify_session_text(), "one\nAborting...\n");
}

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
