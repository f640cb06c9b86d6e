// The modem emulator on COM1, dialing a loopback listener, on the real clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "serial/modem.h"
#include "serial_fixture.h"

namespace {

constexpr const char* kDialPrefix = "ATV1&C1&D2DT";
constexpr const char* kHangup = "~~~+++~~~ATH0!";

struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  int accept_within(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    return accept(fd, nullptr, nullptr);
  }
};

class ModemLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_use_real();
    serial_reset_all();
    modem_reset();
    unsetenv("ORVIK_COM1");
    ASSERT_EQ(com_install(0, 8192, 4096), 1);
    com_set_line(38400, 8, 0, 1);
  }
  void TearDown() override {
    com_close_all();
    serial_reset_all();
    modem_reset();
    unsetenv("ORVIK_PHONEBOOK");
  }
  // Collects what the line says until `what` shows or the time is up.
  std::string until(const char* what, unsigned tenths) {
    std::string got = pending_;
    pending_.clear();
    TimerHandle t = timer_alloc();
    timer_set(t, tenths);
    while (got.find(what) == std::string::npos && !timer_expired(t)) {
      while (com_rx_ready()) got += char(com_get());
    }
    timer_free(t);
    return got;
  }
  // Dials and returns the result line ("CONNECT 38400", "BUSY" ...); what
  // follows it stays for the next until().
  std::string dial(const std::string& number) {
    modem_send_string((std::string(kDialPrefix) + number + "!").c_str());
    std::string got;
    TimerHandle t = timer_alloc();
    timer_set(t, 100);
    size_t a = std::string::npos, b = std::string::npos;
    while (!timer_expired(t)) {
      while (com_rx_ready()) got += char(com_get());
      a = got.find("\r\n");
      b = a == std::string::npos ? a : got.find("\r\n", a + 2);
      if (b != std::string::npos) break;
    }
    timer_free(t);
    if (b == std::string::npos) return got;
    pending_ = got.substr(b + 2);
    return got.substr(a + 2, b - a - 2);
  }
  std::string dial_port(int port) { return dial("127.0.0.1:" + std::to_string(port)); }
  bool carrier_gone_within(unsigned tenths) {
    TimerHandle t = timer_alloc();
    timer_set(t, tenths);
    while (com_carrier() && !timer_expired(t)) {
      while (com_rx_ready()) com_get();
    }
    timer_free(t);
    return !com_carrier();
  }
  std::string pending_;
};

TEST_F(ModemLineTest, DialExchangeTenMegabytesAndHangUp) {
  Listener l;
  constexpr size_t kSize = 10 << 20;
  auto down = [](size_t i) { return char((i * 7) ^ (i >> 11)); };
  auto up = [](size_t i) { return char((i * 13 + 5) ^ (i >> 7)); };
  std::atomic<bool> far_ok{false}, far_saw_close{false};
  std::thread far([&] {
    int s = l.accept_within(10000);
    if (s < 0) return;
    std::string out(kSize, '\0');
    for (size_t i = 0; i < kSize; i++) out[i] = down(i);
    size_t sent = 0, got = 0;
    bool same = true;
    char buf[65536];
    while (got < kSize || sent < kSize) {
      if (sent < kSize) {
        ssize_t n = send(s, out.data() + sent, std::min<size_t>(65536, kSize - sent), MSG_DONTWAIT);
        if (n > 0) sent += size_t(n);
      }
      pollfd p{s, POLLIN, 0};
      if (sent == kSize) poll(&p, 1, 100);
      ssize_t n = recv(s, buf, std::min(sizeof buf, kSize - got), MSG_DONTWAIT);
      if (n == 0) break;
      for (ssize_t k = 0; k < n; k++) same &= buf[k] == up(got + size_t(k));
      if (n > 0) got += size_t(n);
    }
    far_ok = same && got == kSize;
    // The hang-up string's bytes may come first; then the modem hangs up.
    for (int i = 0; i < 100; i++) {
      pollfd p{s, POLLIN, 100};
      if (poll(&p, 1, 100) > 0 && recv(s, buf, sizeof buf, 0) <= 0) {
        far_saw_close = true;
        break;
      }
    }
    close(s);
  });
  com_set_flow(kFlowRtsReceive | kFlowCtsTransmit);   // XON/XOFF off
  ASSERT_EQ(dial_port(l.port), "CONNECT 38400");
  EXPECT_EQ(com_carrier(), 1);
  size_t got = 0, put = 0;
  bool same = true;
  for (char c : pending_) same &= c == down(got++);   // what came with CONNECT
  TimerHandle t = timer_alloc();
  timer_set(t, 1200);
  while ((got < kSize || put < kSize) && !timer_expired(t)) {
    while (com_rx_ready() && got < kSize) same &= com_get() == uint8_t(down(got++));
    for (int k = 0; k < 512 && put < kSize && com_tx_room(); k++) com_put(uint8_t(up(put++)));
  }
  timer_free(t);
  EXPECT_EQ(got, kSize) << "line errors " << com_line_errors();
  EXPECT_TRUE(same) << "the bytes from the far end arrived intact";
  modem_send_string(kHangup);
  EXPECT_TRUE(carrier_gone_within(30));
  far.join();
  EXPECT_TRUE(far_ok) << "the far end got every byte intact";
  EXPECT_TRUE(far_saw_close);
  EXPECT_EQ(com_line_errors() & kLineOverflow, 0u);
}

TEST_F(ModemLineTest, FailedCallsAnswerWithResultCodes) {
  int refused_port;
  {
    Listener gone;
    refused_port = gone.port;
  }
  EXPECT_EQ(dial_port(refused_port), "BUSY");
  EXPECT_EQ(dial("5551234"), "NO CARRIER") << "not in any phone book";
  EXPECT_EQ(com_carrier(), 0);
  modem_send_string("ATQ0V0E0!");
  EXPECT_NE(until("0\r", 10).find("0\r"), std::string::npos);
  modem_send_string("ATX!");   // an unknown command letter is still OK
  modem_send_string("AT&Z9!");
  EXPECT_NE(until("4\r", 10).find("4\r"), std::string::npos);
}

TEST_F(ModemLineTest, VanishedFarEndDropsCarrier) {
  Listener l;
  std::thread far([&] {
    int s = l.accept_within(5000);
    if (s < 0) return;
    send(s, "hello", 5, 0);
    usleep(200000);
    close(s);
  });
  EXPECT_EQ(dial_port(l.port), "CONNECT 38400");
  std::string got = until("NO CARRIER", 30);
  far.join();
  EXPECT_NE(got.find("hello"), std::string::npos);
  EXPECT_NE(got.find("\r\nNO CARRIER\r\n"), std::string::npos);
  EXPECT_EQ(com_carrier(), 0);
  // The line stays usable: the modem answers commands again.
  modem_send_string("AT!");
  EXPECT_NE(until("OK", 10).find("OK"), std::string::npos);
}

TEST_F(ModemLineTest, PhoneBookNumberAndDtrDropHangUp) {
  Listener l;
  FILE* f = fopen("serial_phonebook.txt", "w");
  fprintf(f, "# number host:port\n555-0100 127.0.0.1:%d\n", l.port);
  fclose(f);
  setenv("ORVIK_PHONEBOOK", "serial_phonebook.txt", 1);
  std::atomic<bool> closed{false};
  std::thread far([&] {
    int s = l.accept_within(5000);
    if (s < 0) return;
    char buf[64];
    closed = recv(s, buf, sizeof buf, 0) == 0;   // nothing comes; the hang-up closes
    close(s);
  });
  EXPECT_EQ(dial("(555) 0100"), "CONNECT 38400");
  line_hangup();   // &D2: dropping DTR hangs up
  far.join();
  remove("serial_phonebook.txt");
  EXPECT_TRUE(closed);
  EXPECT_NE(strstr(notify_session_text(), "  Off-line."), nullptr);
}

TEST_F(ModemLineTest, EscapeNeedsTheGuardTimeAfter) {
  Listener l;
  std::string far_got;
  std::thread far([&] {
    int s = l.accept_within(5000);
    if (s < 0) return;
    char buf[256];
    for (;;) {
      ssize_t n = recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      far_got.append(buf, size_t(n));
    }
    close(s);
  });
  EXPECT_EQ(dial_port(l.port), "CONNECT 38400");
  modem_send_string("~~~+++ATH!~~~");   // data right after the +++: no escape
  EXPECT_EQ(com_carrier(), 1);
  modem_send_string("~~~+++~~~ATO!");   // escape, then back on line
  std::string got = until("CONNECT", 20);
  EXPECT_NE(got.find("OK"), std::string::npos);
  EXPECT_NE(got.find("CONNECT"), std::string::npos);
  com_put_string("still here");
  modem_send_string(kHangup);
  EXPECT_TRUE(carrier_gone_within(30));
  far.join();
  EXPECT_NE(far_got.find("+++ATH\r"), std::string::npos);
  EXPECT_NE(far_got.find("still here"), std::string::npos);
  EXPECT_EQ(far_got.find("ATO"), std::string::npos) << "commands after the escape stay local";
}

TEST_F(ModemLineTest, TelnetFarEndIsNegotiatedAndUnescaped) {
  Listener l;
  std::string far_got;
  std::thread far([&] {
    int s = l.accept_within(5000);
    if (s < 0) return;
    const char hello[] = "\xff\xfb\x01" "hi\xff\xff";   // WILL ECHO, "hi", a data 0xFF
    send(s, hello, sizeof hello - 1, 0);
    char buf[256];
    for (int i = 0; i < 50 && far_got.find("\xff\xff") == std::string::npos; i++) {
      pollfd p{s, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      far_got.append(buf, size_t(n));
    }
    close(s);
  });
  EXPECT_EQ(dial_port(l.port), "CONNECT 38400");
  std::string got = until("hi\xff", 20);
  EXPECT_NE(got.find("hi\xff"), std::string::npos);
  EXPECT_EQ(got.find("\xfb"), std::string::npos) << "negotiation never reaches the program";
  com_put(0xFF);
  carrier_gone_within(30);
  far.join();
  EXPECT_NE(far_got.find("\xff\xfd\x01"), std::string::npos) << "DO ECHO answered";
  EXPECT_NE(far_got.find("\xff\xff"), std::string::npos) << "a data 0xFF goes out doubled";
}

}  // namespace
