// The key notation of headless runs and the key words it gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/keyboard.h"

namespace {

std::vector<uint16_t> drain() {
  std::vector<uint16_t> out;
  while (uint16_t w = keyboard_read()) out.push_back(w);
  return out;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    keyboard_reset();
    keyboard_set_headless(1);
  }
};

uint16_t ended_with_esc() { return 0x011B; }

}  // namespace

TEST_F(Keyboard, NotationGivesBiosWords) {
  struct Case {
    const char* text;
    uint16_t word;
    int code;
  } cases[] = {
      {"<F1>", 0x3B00, 315},     {"<f10>", 0x4400, 324},      {"<Alt-V>", 0x2F00, 303},
      {"<Enter>", 0x1C0D, 13},   {"<Esc>", 0x011B, 27},       {"<Up>", 0x4800, 328},
      {"<Down>", 0x5000, 336},   {"<Left>", 0x4B00, 331},     {"<Right>", 0x4D00, 333},
      {"<Shift-F1>", 0x5400, 340}, {"<Ctrl-F2>", 0x5F00, 351}, {"<Alt-F10>", 0x7100, 369},
      {"<Alt-1>", 0x7800, 376},  {"<Ctrl-C>", 0x2E03, 3},     {"<Lt>", 0x333C, '<'},
      {"q", 0x1071, 'q'},        {"Q", 0x1051, 'Q'},          {"\xC3\xA9", 0x0082, 0x82},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(keyboard_feed(c.text), 0) << c.text;
    auto got = drain();
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(got[0], c.word) << c.text;
    EXPECT_EQ(keyboard_code(got[0]), c.code) << c.text;
    EXPECT_EQ(keyboard_code(keyboard_word(c.code)), c.code) << c.text;
  }
}

TEST_F(Keyboard, TerminalKeysBecomeBiosWords) {
  struct Case {
    int key;
    uint16_t word;
  } cases[] = {
      {KEY_F(1), 0x3B00},  {KEY_F(10), 0x4400}, {KEY_F(12), 0x8600}, {KEY_F(13), 0x5400},
      {KEY_F(26), 0x5F00}, {KEY_F(49), 0x6800}, {KEY_F(40), 0},      {KEY_UP, 0x4800},
      {KEY_NPAGE, 0x5100}, {KEY_DC, 0x5300},    {KEY_BTAB, 0x0F00},  {KEY_BACKSPACE, 0x0E08},
  };
  for (const Case& c : cases) EXPECT_EQ(keyboard_from_function_key(c.key), c.word) << c.key;
  EXPECT_EQ(keyboard_from_char(127), 0x0E08);
  EXPECT_EQ(keyboard_from_char('\n'), 0x1C0D);
  EXPECT_EQ(keyboard_from_char(0x00E9), 0x0082);   // é, typed as UTF-8
  EXPECT_EQ(keyboard_from_char(0x4E00), 0);
}

TEST_F(Keyboard, BadNotationQueuesNothing) {
  for (const char* bad : {"ab<Nope>", "<F1", "x<Alt-%>", "<F13>"}) {
    EXPECT_EQ(keyboard_feed(bad), 1) << bad;
    EXPECT_TRUE(drain().empty()) << bad;
  }
}

TEST_F(Keyboard, FileSkipsCommentsAndLineEnds) {
  FILE* f = fopen("keys.txt", "w");
  fputs("# first the name\nAb\n<Enter>\n", f);
  fclose(f);
  ASSERT_EQ(keyboard_feed_file("keys.txt"), 0);
  auto got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0] & 0xFF, 'A');
  EXPECT_EQ(got[2], 0x1C0D);
  remove("keys.txt");
  EXPECT_EQ(keyboard_feed_file("no-such-file"), 1);
}

TEST_F(Keyboard, DumpKeyWritesTheScreenAndIsNotDelivered) {
  remove("dump.txt");
  keyboard_set_dump_path("dump.txt");
  ASSERT_EQ(keyboard_feed("a<Dump>b"), 0);
  auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  FILE* f = fopen("dump.txt", "r");
  ASSERT_NE(f, nullptr);
  fclose(f);
  remove("dump.txt");
}

TEST_F(Keyboard, EmptyQueueEndsThroughTheHandler) {
  EXPECT_TRUE(keyboard_exhausted());
  keyboard_set_end_handler(ended_with_esc);
  EXPECT_EQ(keyboard_wait_key(), 0x011B);
  EXPECT_EXIT(
      {
        keyboard_set_end_handler(nullptr);
        keyboard_wait_key();
      },
      ::testing::ExitedWithCode(0), "no more keys");
}
