// tests/session/pump_test.cpp -- the reader's byte pump on its own: bytes
// in, the pass's text, screen text and results out, with no line, keys,
// screen or clock anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/pump.h"
#include "platform/video.h"
#include "vt/vt.h"

namespace {

class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    app_reset();
    reader_reset();
    interp_reset();
    session_reset();
    pass_begin(&pass, buf, sizeof buf);
  }
  // Feeds the bytes; returns the first result a byte gave, -1 for none.
  int feed(const std::string& bytes) {
    for (char c : bytes) {
      pump_put(static_cast<unsigned char>(c));
      while (pump_queued()) {
        int r = pass_take(&pass, 500);
        if (r >= 0) return r;
      }
    }
    return -1;
  }
  std::string screen() const { return std::string(pass.screen, pass.screen_len); }
  char buf[kPassBuffer];
  ReaderPass pass;
};

// The echo of the password comes masked whichever way the host's bytes
// fall, a broken partial match included; afterwards nothing of it is left.
TEST_F(Pump, PasswordEchoIsMasked) {
  const struct {
    const char* echo;
    const char* shown;
  } cases[] = {
      {"Pa55word", "********"},
      {"PaPa55word", "Pa********"},
      {"Pa5Pa55word!", "Pa5********!"},
      {"xx Pa55 word", "xx Pa55 word"},
  };
  for (const auto& c : cases) {
    SetUp();
    host_secret_arm("Pa55word");
    host_secret_sent("Pa55word");
    EXPECT_EQ(feed(std::string(c.echo) + "\r\n"), kReadLine) << c.echo;
    EXPECT_STREQ(buf, c.shown) << c.echo;
    EXPECT_EQ(screen(), std::string(c.shown) + "\n") << c.echo;
    EXPECT_EQ(reader.secret_armed, 0) << "the mask ends with the first line";
    EXPECT_EQ(memmem(reader.secret, sizeof reader.secret, "word", 4), nullptr);
    EXPECT_EQ(memmem(reader.pending, sizeof reader.pending, "word", 4), nullptr);
  }
}

// Line ends, cuts, dropped bytes and the rules on a resting line.
TEST_F(Pump, LinesCutsAndQuietRules) {
  EXPECT_EQ(feed(std::string("he\x01l\x1blo\x07\r", 10)), -1);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(screen(), "hello");
  EXPECT_EQ(pass_quiet(&pass, "llo", 1), kReadFound);
  EXPECT_EQ(pass_quiet(&pass, "llo", 1), -1) << "nothing new since the last search";

  SetUp();
  EXPECT_EQ(feed(std::string(200, 'x')), -1);
  EXPECT_EQ(feed("y"), 500) << "past 200 characters the pass ends with the ticks left";
  EXPECT_EQ(strlen(buf), 201u);

  SetUp();
  reader.prompt_watch = 1;
  feed("FTP> ");
  EXPECT_EQ(pass_quiet(&pass, nullptr, 0), kReadQuiet);
  EXPECT_EQ(reader.prompt_seen, 1);

  SetUp();
  feed("Press RETURN to continue");
  EXPECT_EQ(pass.send_cr, 1);
  EXPECT_EQ(interp.press_return_done, 1);
}

}  // namespace

class PumpVt100 : public Pump {
 protected:
  void SetUp() override {
    Pump::SetUp();
    video_reset();
    vt_state = VtState{};
    app.vt100_on = 1;
  }
};

// With VT100 on the emulator draws the bytes and the line keeps only its
// text: a sequence that moves to another line or erases ends the line, any
// other sequence leaves nothing, whatever the host sends.
TEST_F(PumpVt100, TheLineKeepsTheTextOfTheEmulator) {
  const struct {
    const char* bytes;
    int result;        // of the pass
    const char* text;  // what the pass holds
  } cases[] = {
      {"\033[2J", kReadLine, ""},
      {"ab\033[7mcd\033[m", -1, "abcd"},
      {"ab\033[5;1Hcd", kReadLine, "ab"},
      {"\033[1;31mred\033[0m\r\n", kReadLine, "red"},
      {"x\033P1$r0m\033\\y\xE9z", -1, "xyz"},
      {"\033[?25l\033)0\016lq\017", -1, "lq"},
      {"one\033Etwo", kReadLine, "one"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(feed(c.bytes), c.result) << c.bytes + 1;
    EXPECT_STREQ(buf, c.text) << c.bytes + 1;
    EXPECT_EQ(screen(), "");   // the emulator shows it, not the session screen
  }
}
