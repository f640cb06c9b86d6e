// Modem line operations against the in-process peer.
#include "serial/modem.h"

#include <cstring>

#include "serial_fixture.h"

namespace {

class ModemOpsTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    modem_reset();
    ASSERT_EQ(com_install(0, 8192, 4096), 1);
  }
  void TearDown() override {
    modem_reset();
    SerialTest::TearDown();
  }
  std::string sent(const char* text) {
    peer->from_uart.clear();
    modem_send_string(text);
    pump();
    return peer->from_uart;
  }
};

TEST_F(ModemOpsTest, StringNotation) {
  struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"ATZ!", "ATZ\r"},   {"^C", "\x03"},        {"^1", "^1"},  {"a|b", "a\x1b" "b"},
      {"x^", "x^"},        {"^[^@", std::string("\x1b\0", 2)}, {"AT&F!", "AT&F\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(sent(c.text), c.bytes) << c.text;
}

TEST_F(ModemOpsTest, ChangedSpecialCharacters) {
  modem_set_chars({'#', '@', '%', '$'});
  EXPECT_EQ(sent("AT#@%C$~!"), "AT\r\x03\x1b~!");
}

TEST_F(ModemOpsTest, HangupStringPausesAroundTheEscape) {
  uint64_t start = clock_ms();
  modem_send_string("~~~+++~~~ATH0!");
  pump();
  EXPECT_EQ(peer->from_uart, "+++ATH0\r");
  // Six half-second pauses of 9 ticks each.
  uint64_t took = clock_ms() - start;
  EXPECT_GE(took, 6u * 8 * 55);
  EXPECT_LE(took, 6u * 10 * 55);
}

TEST_F(ModemOpsTest, HangupWithoutCarrierOnlyDropsDtr) {
  peer->lines &= ~unsigned(kLineDcd);
  pump();
  line_hangup();
  EXPECT_STREQ(notify_session_text(), "");
  EXPECT_EQ(peer->mcr & kLineDtr, 0u);
  EXPECT_EQ(peer->from_uart, "");
}

TEST_F(ModemOpsTest, ModemThatDropsCarrierWithDtrIsOffLine) {
  peer->on_control = [](LinePeer* p) {
    if (!(p->mcr & kLineDtr)) p->lines &= ~unsigned(kLineDcd);
  };
  line_hangup();
  EXPECT_STREQ(notify_session_text(), "Disconnecting...  Off-line.\n\r");
  EXPECT_EQ(peer->from_uart, "") << "no hang-up string was needed";
}

TEST_F(ModemOpsTest, ModemThatKeepsCarrierGetsTheStringThenIsReported) {
  uint64_t start = clock_ms();
  line_hangup();
  EXPECT_EQ(peer->from_uart, "+++ATH0\r");
  EXPECT_STREQ(notify_session_text(), "Disconnecting...  Unable to hangup modem\n\r");
  EXPECT_GE(clock_ms() - start, 4500u);   // 1 s, the string's 3 s, 1 s
  EXPECT_EQ(peer->mcr & kLineDtr, 0u);
}

// A modem that ignores DTR but obeys the hang-up string.
TEST_F(ModemOpsTest, HangupStringThatWorks) {
  modem_set_hangup_string("ATH!");
  static LinePeer* watched;
  static TimerHandle watcher;
  watched = peer;
  watcher = timer_alloc();
  // Every tick: once "ATH\r" has arrived the peer drops carrier.
  timer_set_callback(watcher, [] {
    if (watched->from_uart.find("ATH\r") != std::string::npos) {
      watched->lines &= ~unsigned(kLineDcd);
    } else {
      timer_set(watcher, 1);
    }
  });
  timer_set(watcher, 1);
  line_hangup();
  timer_free(watcher);
  EXPECT_EQ(peer->from_uart, "ATH\r");
  EXPECT_STREQ(notify_session_text(), "Disconnecting...  Off-line.\n\r");
}

TEST_F(ModemOpsTest, CloseRemovesThePort) {
  peer->lines &= ~unsigned(kLineDcd);
  pump();
  line_close();
  EXPECT_FALSE(peer->open);
  EXPECT_EXIT(com_remove(0), ::testing::ExitedWithCode(3), "Port not installed");
}

TEST_F(ModemOpsTest, BreakForwardsEtxOnlyDuringASession) {
  break_forward();
  pump();
  EXPECT_EQ(peer->from_uart, "");
  modem_set_session_state(1);
  break_forward();
  pump();
  EXPECT_EQ(peer->from_uart, "\x03");
}

TEST_F(ModemOpsTest, MessagesPutCrAfterEachLf) {
  line_message("one\ntwo\n");
  line_newline();
  EXPECT_STREQ(notify_session_text(), "one\n\rtwo\n\r\n\r");
}

}  // namespace
