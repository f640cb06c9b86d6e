// tests/terminal/conversation_test.cpp -- the conversation window's byte
// rules, its trimming under a flood, its capture into SESSION.TMP, and the
// characters a typed line may send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/app.h"
#include "kit/editor.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "session/host.h"
#include "session/interp.h"
#include "terminal/conference.h"
#include "terminal/conversation.h"
#include "tests/session/script_host.h"

namespace {

// Feeds raw host bytes to the conversation window and compares what it holds with what reaches
// SESSION.TMP. Each test starts with an open capture and an empty window, since the fixture resets
// video, windows, editor and conference state before opening either. The tests then check byte
// filtering, the bell, scrolling, trimming, the capture limit and the filter on outgoing lines.
class Conversation : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    video_reset();
    win_reset();
    editor_reset();
    conference_reset();
    ASSERT_EQ(session_capture_open(), 0);
    conversation_open("CONFERENCE");
  }
  void TearDown() override {
    conversation_close();
    SessionFixture::TearDown();
  }

  // Passes the length along, so a NUL inside the string is fed like any other byte.
  static void feed(const std::string& bytes) {
    conversation_feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  static std::string captured() {
    // The capture is still open for writing; without the flush, a read by name could miss buffered
    // text.
    fflush(reader.session_file);
    return read_file("SESSION.TMP");
  }
};

// The shown and captured texts differ in their line ends: LF in the window, CR LF in the file.
struct ByteCase {
  const char* what;
  std::string in, shown, captured;
};

TEST_F(Conversation, ByteRules) {
  // Bit 7 is cleared before the rules apply: 0x8D, 0x9B and 0x90 become 13, 27 and 16 and are
  // dropped, while 0xC1 becomes 0x41, an A. The NUL case gives its length, since a plain literal
  // would end at the NUL.
  const ByteCase cases[] = {
      {"CR dropped, LF a line end", "Hello\r\nWorld", "Hello\nWorld", "Hello\r\nWorld"},
      {"BEL sounds and is not shown", "\adi\x87ng", "ding", "ding"},
      {"13-27 dropped, the rest of a sequence kept", "\x1b[1mbold\x1b[0m", "[1mbold[0m", "[1mbold[0m"},
      {"the same with bit 7 set", std::string("a\x8d\x9b\x90z"), "az", "az"},
      {"other bytes lose bit 7", "\xc1\xe9", "Ai", "Ai"},
      {"NUL is nothing; other controls stay", std::string("x\0\x01\x0cy", 5), "x\x01\x0cy", "x\x01\x0cy"},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Window and capture are both reopened for each case, or text from the case before would show
    // up in the comparisons.
    conversation_close();
    session_capture_close();
    ASSERT_EQ(session_capture_open(), 0);
    conversation_open("CONFERENCE");
    feed(c.in);
    EXPECT_EQ(conversation_text(), c.shown);
    EXPECT_EQ(captured(), c.captured);
  }
}

TEST_F(Conversation, TheBellSoundsWhileItIsOn) {
  int before = screen_sounds();
  feed("\a*** Bobby is paging you.\r\n");
  EXPECT_EQ(screen_sounds() - before, 1);
  conference.bell_on = 0;   // TOGGLE Bell
  feed("\a*** Bobby is paging you.\r\n\x87");
  // The total stays at 1: neither 0x07 nor 0x87 sounds with the bell off, yet both are still kept
  // out of the text.
  EXPECT_EQ(screen_sounds() - before, 1);
  EXPECT_EQ(conversation_text(), std::string("*** Bobby is paging you.\n*** Bobby is paging you.\n"));
}

TEST_F(Conversation, TheWindowShowsTheLatestText) {
  for (int i = 1; i <= 40; i++) feed("(Alice) line " + std::to_string(i) + "\r\n");
  conversation_refresh();
  std::string screen(kVideoDumpMax, '\0');
  video_dump_text(screen.data(), screen.size());
  EXPECT_NE(screen.find("(Alice) line 40"), std::string::npos);
  EXPECT_EQ(screen.find("(Alice) line 10 "), std::string::npos);   // scrolled away
  EXPECT_EQ(editor_length(0), conversation_length());
  // The user scrolls back to read; other keys are not the window's.
  EXPECT_EQ(conversation_scroll(kKeyPgUp), 1);   // the cursor to the top of the window
  EXPECT_EQ(conversation_scroll(kKeyPgUp), 1);   // and a page back
  video_dump_text(screen.data(), screen.size());
  EXPECT_NE(screen.find("(Alice) line 10 "), std::string::npos);
  // A result of 0 means the key was not used for scrolling.
  EXPECT_EQ(conversation_scroll('a'), 0);
  EXPECT_EQ(conversation_scroll(kKeyF1), 0);
}

TEST_F(Conversation, PastTheMarkTheOldestFiveLinesGo) {
  std::string line(49, '.');
  size_t most = 0;
  for (int i = 0; i < 400; i++) {
    char head[16];
    snprintf(head, sizeof head, "%03d", i);
    feed(head + line + "\n");
    most = std::max(most, conversation_length());
  }
  // 53-byte lines: 283 of them pass 15000; five go, and so on.
  EXPECT_LE(most, kConversationTrimAt + 53);
  std::string text = conversation_text();
  EXPECT_EQ(text.substr(text.size() - 53), "399" + line + "\n");
  ASSERT_EQ(text.size() % 53, 0u);
  int first = std::stoi(text.substr(0, 3));
  // The kept lines are an unbroken run ending at 399: with 280 left, the first is 120. It is a
  // multiple of 5 because lines leave five at a time.
  EXPECT_EQ(first, 400 - int(text.size() / 53));
  EXPECT_EQ((first) % 5, 0);
  // Everything went to the capture all the same.
  EXPECT_EQ(captured().size(), 400u * 54);
}

TEST_F(Conversation, AFloodWithoutLineEndsKeepsToTheBuffer) {
  std::string flood(100000, 'x');
  flood[50000] = '\n';
  for (size_t at = 0; at < flood.size(); at += 4096) {
    feed(flood.substr(at, 4096));
    // Checked after every piece, so an overrun stops the test at the piece that caused it.
    ASSERT_LT(conversation_length(), kConversationBuffer);
  }
  conversation_refresh();
  EXPECT_EQ(editor_length(0), conversation_length());
  // 49,999 bytes follow the only LF, so its absence shows that old text is dropped even when no
  // line end is left to cut at.
  EXPECT_EQ(std::string(conversation_text()).find('\n'), std::string::npos);   // the oldest went first
}

TEST_F(Conversation, TheCaptureStopsAtItsLimitAndTheConversationGoesOn) {
  reader.capture_limit = 300;
  // Each line is 26 bytes in the capture and 25 in the window, so the 1300 bytes offered far
  // exceed the limit while the window keeps all 1250.
  for (int i = 0; i < 50; i++) feed("a line of the conference\r\n");
  EXPECT_LT(captured().size(), 300u);
  EXPECT_EQ(conversation_length(), 50u * 25);
  EXPECT_EQ(interp.automation_active, 3);   // the session goes on
}

TEST_F(Conversation, TypedLinesSendOnlyTabAndPrintables) {
  conference_send("a\tb\x01\x8a\xe9~\x7f", 1);
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape. The 0x8A sends nothing here, and each call ends its line with a CR.
  conference_send("a\x8a" "b", 0);
  EXPECT_EQ(script.sent, "a\tb ~\rab\r");
}

}  // namespace
