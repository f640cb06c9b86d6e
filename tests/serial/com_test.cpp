// Driver behaviour through the virtual UART registers and an in-process peer.
#include <cstring>
#include <random>

#include "platform/cleanup.h"
#include "serial/com_port.h"
#include "serial_fixture.h"

namespace {

constexpr uint8_t kXon = 0x11, kXoff = 0x13;

using ComTest = SerialTest;

TEST_F(ComTest, RingHoldsSizeMinusOneAndFlagsOverflow) {
  ASSERT_EQ(com_install(0, 16, 16), 1);
  std::string sent;
  for (int i = 0; i < 20; i++) sent += char('a' + i);
  line_peer_send(peer, sent);
  pump();
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u + kLineOverflow);
  EXPECT_EQ(take_all(), sent.substr(0, 15));
}

TEST_F(ComTest, FifteenBytesInASixteenRingAreNoOverflow) {
  ASSERT_EQ(com_install(0, 16, 16), 1);
  line_peer_send(peer, std::string(15, 'x'));
  pump();
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
  EXPECT_EQ(take_all(), std::string(15, 'x'));
}

// Receive flow: the far end is held when the 6144th byte of an 8192 ring is
// stored and let go when a read leaves fewer than 4096.
struct WaterCase {
  unsigned mode;
  bool by_rts;
};

class WaterMarks : public SerialTest, public ::testing::WithParamInterface<WaterCase> {
 protected:
  bool held() {
    if (GetParam().by_rts) return !(peer->mcr & kLineRts);
    size_t x = peer->from_uart.rfind(char(kXoff));
    return x != std::string::npos && peer->from_uart.find(char(kXon), x) == std::string::npos;
  }
};

TEST_P(WaterMarks, HoldAt6144ReleaseBelow4096) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  com_set_flow(GetParam().mode);
  line_peer_send(peer, std::string(6143, 'a'));
  pump();
  EXPECT_FALSE(held());
  line_peer_send(peer, "b");
  pump();
  EXPECT_TRUE(held()) << "held when the 6144th byte is stored";
  EXPECT_EQ(take(2048), std::string(2048, 'a'));   // 4096 left
  pump();
  EXPECT_TRUE(held());
  com_get();                                       // 4095 left
  pump();
  EXPECT_FALSE(held());
  std::string rest = take_all();
  EXPECT_EQ(rest.size(), 4095u);
  EXPECT_EQ(rest.back(), 'b');
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaterMarks,
                         ::testing::Values(WaterCase{kFlowRtsReceive, true},
                                           WaterCase{kFlowXonReceive, false}));

// A far end that honours RTS loses nothing however much it has to send.
TEST_F(ComTest, RtsFlowLosesNothingFromAFastSender) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  com_set_flow(kFlowRtsReceive);
  std::string big;
  for (int i = 0; i < 100000; i++) big += char(i * 7 + i / 251);
  line_peer_send(peer, big);
  std::string got;
  for (int round = 0; round < 10000 && got.size() < big.size(); round++) {
    pump(4);
    got += take(1500);
  }
  EXPECT_TRUE(got == big) << got.size() << " of " << big.size();
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
}

// The block calls keep order and lose nothing across ring wraps, mixed
// with the byte calls, in both directions.
TEST_F(ComTest, BlockCallsKeepOrderAcrossWrapsBothWays) {
  ASSERT_EQ(com_install(0, 8192, 256), 1);
  com_set_flow(kFlowRtsReceive);
  std::mt19937 rng(11);
  std::string big;
  for (int i = 0; i < 100000; i++) big += char(rng() & 0xFF);
  line_peer_send(peer, big);
  std::string got;
  const uint8_t* data = nullptr;
  for (int round = 0; round < 20000 && got.size() < big.size(); round++) {
    pump(2);
    if (round % 7 == 0 && com_rx_ready()) got += char(com_get());
    unsigned k = com_rx_peek(&data);
    k = std::min<unsigned>(k, 1 + rng() % 3000);
    got.append(reinterpret_cast<const char*>(data), k);
    com_rx_skip(k);
  }
  EXPECT_TRUE(got == big) << got.size() << " of " << big.size();
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
  EXPECT_EQ(com_rx_peek(&data), 0u);

  peer->accept = 300;   // a slow far end: the ring fills and com_write waits
  std::string sent;
  for (size_t at = 0; at < big.size();) {
    size_t k = std::min<size_t>(1 + rng() % 900, big.size() - at);
    com_write(reinterpret_cast<const uint8_t*>(big.data() + at), unsigned(k));
    com_put(big[at + k - 1]);
    sent += big.substr(at, k) + big[at + k - 1];
    at += k;
  }
  for (int i = 0; i < 10000 && peer->from_uart.size() < sent.size(); i++) pump();
  EXPECT_TRUE(peer->from_uart == sent) << peer->from_uart.size() << " of " << sent.size();
}

// What each mode takes out of a long stream, at every offset of the
// handler's runs, and nothing else: XON/XOFF with transmit flow, ETX/VT
// with the cancel trap, each with or without bit 7.
TEST_F(ComTest, ReceiveTakesOutExactlyTheModesBytes) {
  struct Mode {
    unsigned flow;
    const char* taken;
  };
  const Mode modes[] = {
      {0, ""},
      {kFlowXonTransmit, "\x11\x13"},
      {kFlowCancelTrap, "\x03\x0B"},
      {kFlowXonTransmit | kFlowCancelTrap, "\x11\x13\x03\x0B"},
  };
  std::mt19937 rng(3);
  std::string stream;
  for (int i = 0; i < 60000; i++) {
    uint8_t b = uint8_t(rng());
    if (i % 5 == 0) b = uint8_t("\x11\x13\x03\x0B\x91\x93\x83\x8B\x01\x12"[rng() % 10]);
    stream += char(b);
  }
  for (const Mode& m : modes) {
    serial_reset_all();
    peer = line_bind_peer(1);
    ASSERT_EQ(com_install(0, 8192, 256), 1);
    com_set_flow(m.flow | kFlowRtsReceive);
    com_set_xoff_timeout(1);
    std::string want;
    for (char c : stream) {
      if (!strchr(m.taken, c & 0x7F) || (c & 0x7F) == 0) want += c;
    }
    line_peer_send(peer, stream);
    std::string got;
    for (int round = 0; round < 5000 && got.size() < want.size(); round++) {
      pump(2);
      got += take_all();
    }
    EXPECT_TRUE(got == want) << "mode " << m.flow << ": " << got.size() << " of " << want.size();
    com_remove(0);
  }
}

// A held transmitter holds block writes too, and they follow what was
// queued before them.
TEST_F(ComTest, BlockWriteWaitsBehindXoff) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowXonTransmit);
  com_set_xoff_timeout(600);
  line_peer_send(peer, "\x13");
  pump();
  com_put('<');
  com_write(reinterpret_cast<const uint8_t*>("block"), 5);
  pump();
  EXPECT_EQ(peer->from_uart, "");
  line_peer_send(peer, "\x11");
  pump();
  EXPECT_EQ(peer->from_uart, "<block");
}

TEST_F(ComTest, XoffHoldsOutputUntilTimeOut) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowXonTransmit);
  line_peer_send(peer, std::string(1, char(0x93)));  // XOFF with the parity bit
  pump();
  com_put('A');
  wait_tenths(95);
  pump();
  EXPECT_EQ(peer->from_uart, "");
  wait_tenths(10);
  pump();
  EXPECT_EQ(peer->from_uart, "A");
  EXPECT_FALSE(com_rx_ready()) << "XOFF is not stored";
}

TEST_F(ComTest, XonReleasesAtOnceAndIsNotStored) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowXonTransmit);
  com_set_xoff_timeout(600);
  line_peer_send(peer, "\x13");
  pump();
  com_put_string("hi");
  pump();
  EXPECT_EQ(peer->from_uart, "");
  line_peer_send(peer, "\x91z");
  pump();
  EXPECT_EQ(peer->from_uart, "hi");
  EXPECT_EQ(take_all(), "z");
}

TEST_F(ComTest, TurningTransmitFlowOffReleasesHeldOutput) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowXonTransmit);
  line_peer_send(peer, "\x13");
  pump();
  com_put('q');
  pump();
  ASSERT_EQ(peer->from_uart, "");
  com_set_flow(0);
  pump();
  EXPECT_EQ(peer->from_uart, "q");
}

TEST_F(ComTest, CancelTrapDropsEtxAndVtWithOrWithoutParity) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  const std::string noisy = "a\x03" "b\x0B" "c\x83" "d\x8B" "e";
  com_set_flow(kFlowCancelTrap);
  line_peer_send(peer, noisy);
  pump();
  EXPECT_EQ(take_all(), "abcde");
  com_set_flow(0);
  line_peer_send(peer, noisy);
  pump();
  EXPECT_EQ(take_all(), noisy);
}

TEST_F(ComTest, StoredByteKeepsItsParityBit) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowXonTransmit | kFlowCancelTrap);
  line_peer_send(peer, "\xC1\x81");
  pump();
  EXPECT_EQ(take_all(), "\xC1\x81");
}

TEST_F(ComTest, CtsFlowSendsOnlyWhileCtsIsOn) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  com_set_flow(kFlowCtsTransmit);
  peer->lines &= ~unsigned(kLineCts);
  pump();
  com_put_string("abc");
  pump();
  EXPECT_EQ(peer->from_uart, "");
  peer->lines |= kLineCts;   // the modem-status interrupt restarts output
  pump();
  EXPECT_EQ(peer->from_uart, "abc");
}

TEST_F(ComTest, FlowModeRoundTripsForEveryMode) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  for (unsigned m = 0; m <= 0x1F; m++) {
    com_set_flow(m);
    EXPECT_EQ(com_get_flow(), m);
  }
}

TEST_F(ComTest, LineSettingsReachTheLine) {
  ASSERT_EQ(com_install(0, 256, 256), 1);
  struct {
    unsigned baud;
    int bits, parity, stop;
    unsigned divisor, lcr;
  } cases[] = {
      {2400, 8, 0, 1, 48, 0x03},  {38400, 8, 0, 1, 3, 0x03}, {0, 8, 0, 1, 1, 0x03},
      {9600, 7, 1, 1, 12, 0x0A},  {9600, 7, 2, 2, 12, 0x1E}, {300, 5, 3, 1, 384, 0x28},
      {115200, 8, 4, 1, 1, 0x3B},
  };
  for (const auto& c : cases) {
    com_set_line(c.baud, c.bits, c.parity, c.stop);
    EXPECT_EQ(peer->divisor, c.divisor) << c.baud;
    EXPECT_EQ(peer->lcr, c.lcr) << c.baud;
    EXPECT_EQ(com_get_baud(), c.baud);
  }
  EXPECT_EQ(com_set_format(0x03), 0x3Bu);
  EXPECT_EQ(peer->lcr, 0x03u);
}

TEST_F(ComTest, InstallDerivesBaudAndRemoveRestoresTheUart) {
  // The card starts at divisor 12 (9600) as the BIOS leaves it.
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(com_get_baud(), 9600u);
  EXPECT_EQ(peer->mcr, unsigned(kLineDtr | kLineRts));
  com_set_line(2400, 7, 2, 1);
  com_remove(0);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(com_get_baud(), 9600u) << "the divisor found at install came back";
}

TEST_F(ComTest, DtrAndCarrier) {
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(com_carrier(), 1);
  peer->lines &= ~unsigned(kLineDcd);
  pump();
  EXPECT_EQ(com_carrier(), 0);
  com_set_carrier_mask(kLineDsr);
  EXPECT_EQ(com_carrier(), 1);
  com_set_dtr(0);
  EXPECT_EQ(peer->mcr & kLineDtr, 0u);
  com_set_dtr(1);
  EXPECT_EQ(peer->mcr & kLineDtr, unsigned(kLineDtr));
}

TEST_F(ComTest, BreakHoldsOutputForTwoTicks) {
  ASSERT_EQ(com_install(0, 64, 64), 1);
  uint64_t start = clock_ms();
  com_send_break();
  EXPECT_EQ(peer->breaks, 1);
  EXPECT_EQ(peer->lcr & 0x40, 0u);
  EXPECT_GE(clock_ms() - start, 54u);
}

TEST_F(ComTest, TransmitRingCapacityAndFlush) {
  ASSERT_EQ(com_install(0, 64, 16), 1);
  peer->accept = 0;             // the far end takes nothing
  EXPECT_EQ(com_tx_free(), 15u);
  EXPECT_EQ(com_tx_empty(), 1);
  // The UART's FIFO takes what the ring hands it; fill FIFO and ring.
  std::string big(kUartTxFifo + 15, 'x');
  com_put_string(big.c_str());
  EXPECT_EQ(com_tx_room(), 0);
  EXPECT_EQ(com_tx_free(), 0u);
  // The flush discards what the FIFO holds too: nothing of it goes out
  // later, ahead of what is sent next.
  com_flush_tx();
  EXPECT_EQ(com_tx_empty(), 1);
  com_put('!');
  peer->accept = ~0u;
  pump();
  EXPECT_EQ(peer->from_uart, "!");
}

TEST_F(ComTest, FlushRxEmptiesAndReleases) {
  ASSERT_EQ(com_install(0, 8192, 4096), 1);
  com_set_flow(kFlowRtsReceive | kFlowXonReceive);
  line_peer_send(peer, std::string(7000, 'n'));
  pump();
  ASSERT_EQ(peer->mcr & kLineRts, 0u);
  pump();
  com_flush_rx();
  pump();
  EXPECT_EQ(peer->mcr & kLineRts, unsigned(kLineRts));
  EXPECT_NE(peer->from_uart.find(char(kXon)), std::string::npos);
}

// Noise, XOFF floods and overflow keep the ring's count and order sound.
TEST_F(ComTest, NoiseAndFloodsNeverCorruptTheRing) {
  ASSERT_EQ(com_install(0, 512, 256), 1);
  com_set_flow(kFlowXonTransmit | kFlowXonReceive | kFlowCancelTrap);
  std::mt19937 rng(7);
  std::string noise;
  for (int i = 0; i < 200000; i++) noise += char(rng() & 0xFF);
  noise += std::string(5000, char(kXoff));
  line_peer_send(peer, noise);
  std::string got;
  for (int round = 0; round < 4000 && peer->sent < noise.size(); round++) {
    pump(2);
    if (round % 3 == 0) got += take(100);
    if (round % 5 == 0) com_put('.');
  }
  got += take_all();
  ComPort& p = com.ports[0];
  EXPECT_LT(p.rx.count, p.rx.size);
  EXPECT_LT(p.tx.count, p.tx.size);
  for (char c : got) {
    uint8_t b = uint8_t(c) & 0x7F;
    EXPECT_TRUE(b != 0x11 && b != 0x13 && b != 0x03 && b != 0x0B) << int(uint8_t(c));
  }
  // The stored bytes are a subsequence of what was sent (only drops, no
  // corruption): walk the noise and match them in order.
  size_t at = 0;
  for (char c : got) {
    while (at < noise.size() && noise[at] != c) at++;
    ASSERT_LT(at, noise.size());
    at++;
  }
  // After the flood of XOFF, output is held and the time-out frees it.
  peer->from_uart.clear();
  com_put('!');
  pump();
  EXPECT_EQ(peer->from_uart.find('!'), std::string::npos);
  wait_tenths(110);
  pump();
  EXPECT_NE(peer->from_uart.find('!'), std::string::npos);
}

TEST_F(ComTest, InstallFailsCleanlyWhenRingsCannotBeHad) {
  uint8_t mask = pc_inb(0x21);
  PcVector v = pc_get_vector(0x0C);
  EXPECT_EQ(com_install(0, 0, 64), 0);
  EXPECT_EQ(com_install(0, 64, 1 << 20), 0);
  EXPECT_EQ(pc_inb(0x21), mask);
  EXPECT_EQ(pc_get_vector(0x0C), v);
  EXPECT_EQ(com_install(0, 64, 64), 1) << "a failed install leaves the port free";
}

TEST_F(ComTest, InstallFailsWhenTheLineCannotBeOpened) {
  line_unbind(1);
  setenv("ORVIK_COM1", "bogus", 1);
  PcVector v = pc_get_vector(0x0C);
  EXPECT_EQ(com_install(0, 64, 64), 0);
  unsetenv("ORVIK_COM1");
  EXPECT_EQ(pc_get_vector(0x0C), v);
  EXPECT_NE(strstr(notify_session_text(), "ORVIK_COM1"), nullptr);
}

// Two ports on IRQ 4: COM1 and COM3.
TEST_F(ComTest, SharedVectorIsHandedOverOnRemove) {
  LinePeer* peer3 = line_bind_peer(3);
  pc_outb(0x21, 0x00);  // every line enabled before install
  PcVector bios = pc_get_vector(0x0C);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  ASSERT_EQ(com_install(2, 64, 64), 1);
  EXPECT_EQ(pc_get_vector(0x0C), com_entries[0]);
  line_peer_send(peer, "one");
  line_peer_send(peer3, "three");
  pump();
  EXPECT_EQ(take_all(), "three");   // port 2 is current
  com_remove(0);
  EXPECT_EQ(pc_get_vector(0x0C), com_entries[2]) << "never left pointing at a removed port";
  line_peer_send(peer3, "more");
  pump();
  EXPECT_EQ(take_all(), "more");
  com_remove(2);
  EXPECT_EQ(pc_get_vector(0x0C), bios);
  EXPECT_EQ(pc_inb(0x21) & 0x10, 0) << "the line was enabled before, so it stays enabled";
}

TEST_F(ComTest, SoleOwnerMasksTheLineAgainOnRemove) {
  PcVector bios = pc_get_vector(0x0C);
  ASSERT_EQ(pc_inb(0x21) & 0x10, 0x10);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(pc_inb(0x21) & 0x10, 0);
  com_remove(0);
  EXPECT_EQ(pc_inb(0x21) & 0x10, 0x10);
  EXPECT_EQ(pc_get_vector(0x0C), bios);
}

TEST_F(ComTest, RemovingTheLaterPortKeepsTheOwner) {
  line_bind_peer(3);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  ASSERT_EQ(com_install(2, 64, 64), 1);
  com_remove(2);
  EXPECT_EQ(pc_get_vector(0x0C), com_entries[0]);
  ComPort& p = com.ports[0];
  EXPECT_TRUE(p.install & kRingMarker);
  line_peer_send(peer, "still");
  pump();
  EXPECT_EQ(p.rx.count, 5u) << "port 0 still takes its interrupts";
}

// Names and addresses re-wire the port's card; its line stays the port's.
TEST_F(ComTest, ComNamesAndHexBases) {
  // COM3 on port 1: base 0x3E8 and IRQ 4 (vector 0x0C), on COM2's line.
  LinePeer* peer2 = line_bind_peer(2);
  com_set_address(1, "COM3");
  ASSERT_EQ(com_install(1, 64, 64), 1);
  EXPECT_EQ(pc_get_vector(0x0C), com_entries[1]);
  line_peer_send(peer2, "x");
  pump();
  EXPECT_EQ(take_all(), "x");
  EXPECT_EQ(pc_inb(0x3EE) & 0x80, 0x80) << "the card answers at 0x3E8 (MSR: carrier)";
  com_remove(1);
  // "  2E8" on port 0 moves the base and keeps IRQ 4.
  com_set_address(0, "  2E8");
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(pc_get_vector(0x0C), com_entries[0]);
  EXPECT_EQ(pc_inb(0x3FE), 0xFF) << "nothing answers at the old base";
  line_peer_send(peer, "y");
  pump();
  EXPECT_EQ(take_all(), "y");
}

TEST_F(ComTest, IrqOverrideMovesTheVector) {
  com_set_irq(0, 10);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EQ(pc_get_vector(0x72), com_entries[0]);
  pc_outb(0x21, uint8_t(pc_inb(0x21) & ~0x04));   // cascade open
  line_peer_send(peer, "hi");
  pump();
  EXPECT_EQ(take_all(), "hi");
}

using ComDeathTest = SerialTest;

TEST_F(ComDeathTest, RejectedAddressTexts) {
  for (const char* text : {"com1", "12345", "", "   ", "3e8", "3E8 ", "COM5", "10000"}) {
    EXPECT_EXIT(com_set_address(0, text), ::testing::ExitedWithCode(3),
                "\r\nInvalid port assignment\r\n")
        << '"' << text << '"';
  }
}

TEST_F(ComDeathTest, MisuseIsFatal) {
  EXPECT_EXIT(com_get(), ::testing::ExitedWithCode(3), "Attempted operation without a current port");
  EXPECT_EXIT(com_put('x'), ::testing::ExitedWithCode(3), "without a current port");
  EXPECT_EXIT(com_remove(3), ::testing::ExitedWithCode(3), "\r\nPort not installed\r\n");
  ASSERT_EQ(com_install(0, 64, 64), 1);
  EXPECT_EXIT(com_install(0, 64, 64), ::testing::ExitedWithCode(3), "Port already installed");
  EXPECT_EXIT(com_set_irq(0, 5), ::testing::ExitedWithCode(3), "Port already installed");
  EXPECT_EXIT(com_set_address(0, "COM2"), ::testing::ExitedWithCode(3), "Port already installed");
}

TEST_F(ComTest, CleanUpRestoresEveryVector) {
  PcVector tick = pc_get_vector(0x08);
  PcVector com1 = pc_get_vector(0x0C);
  ASSERT_EQ(com_install(0, 64, 64), 1);
  ASSERT_NE(pc_get_vector(0x08), tick);
  ASSERT_NE(pc_get_vector(0x0C), com1);
  cleanup_run();
  EXPECT_EQ(pc_get_vector(0x08), tick);
  EXPECT_EQ(pc_get_vector(0x0C), com1);
  EXPECT_FALSE(peer->open);
}

}  // namespace
