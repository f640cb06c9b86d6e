// The emulator fed byte streams: cells, attributes, the cursor, what it
// answers and how it classes each byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"
#include "vt/vt.h"

namespace {

std::string sent;

void record(int byte) { sent += char(byte); }

class Vt : public ::testing::Test {
 protected:
  void SetUp() override {
    video_reset();
    vt_state = VtState{};
    sent.clear();
    vt_set_send(record);
    vt_prepare();
  }
  // Feeds the bytes; the classes, one digit per byte.
  std::string feed(const std::string& bytes) {
    std::string classes;
    for (unsigned char c : bytes) classes += char('0' + vt_feed(c));
    return classes;
  }
  static uint8_t ch(int line, int col) { return video_get(line - 1, col - 1).ch; }
  static uint8_t attr(int line, int col) { return video_get(line - 1, col - 1).attr; }
  static std::string row(int line, int first, int last) {
    std::string s;
    for (int c = first; c <= last; c++) s += char(ch(line, c));
    return s;
  }
  static void cursor_is(int line, int col) {
    EXPECT_EQ(vt_state.line, line);
    EXPECT_EQ(vt_state.col, col);
  }
};

struct MoveCase {
  const char* bytes;
  int line, col;
};

TEST_F(Vt, CursorMovesAndClamps) {
  const MoveCase cases[] = {
      {"\033[5;10H", 5, 10},
      {"\033[5;10f", 5, 10},
      {"\033[H", 1, 1},
      {"\033[;7H", 1, 7},
      {"\033[30;1H", 24, 1},           // clamped to the last line
      {"\033[999;999H", 24, 80},       // the common way to the corner
      {"\033[10;10H\033[3A", 7, 10},
      {"\033[10;10H\033[B", 11, 10},
      {"\033[10;10H\033[5C", 10, 15},
      {"\033[10;10H\033[D", 10, 9},
      {"\033[2;2H\033[50A\033[50D", 1, 1},
      {"\033[20;70H\033[50B\033[50C", 24, 80},
      {"\033[10;10H\b\b", 10, 8},
      {"\033[10;10H\r", 10, 1},
      {"\033[10;3H\t", 10, 9},
      {"\033[10;75H\t", 10, 80},       // no stop to the right: the last column
      {"\033[10;80Hx\b", 10, 79},      // from a due wrap, one left of the last column
      {"\033[5;10r\033[20;1H\033[30A", 5, 1},   // stops at the top margin
      {"\033[5;10r\033[3;1H\033[30B", 10, 1},   // ... at the bottom margin
      {"\033[5;10r\033[?6h\033[3;4H", 7, 4},    // origin mode counts from the top margin
      {"\033[5;10r\033[?6h\033[99;1H", 10, 1},  // and stays inside the region
      {"\033[12;40H\0337\033[H\0338", 12, 40},
      {"ab\nc", 2, 4},                  // LF keeps the column
      {"\033[20h" "ab\nc", 2, 2},       // new-line mode returns to column 1
      {"\033[10;10H\033E", 11, 1},
      {"\033[10;10H\033M", 9, 10},
      {"\033[10;10H\033D", 11, 10},
  };
  for (const MoveCase& m : cases) {
    SetUp();
    feed(m.bytes);
    SCOPED_TRACE(m.bytes);
    cursor_is(m.line, m.col);
  }
}

TEST_F(Vt, AutoWrapOffOverwritesTheLastColumn) {
  std::string line(80, 'a');
  line += "123456789X";
  feed(line);
  EXPECT_EQ(ch(1, 80), 'X');
  EXPECT_EQ(ch(2, 1), ' ');
  cursor_is(1, 81);
  EXPECT_EQ(video.cursor_col, 79);   // the PC cursor stays on the screen
}

TEST_F(Vt, AutoWrapOnContinuesOnTheNextLine) {
  feed("\033[?7h" + std::string(80, 'a') + "bc");
  EXPECT_EQ(ch(1, 80), 'a');
  EXPECT_EQ(row(2, 1, 2), "bc");
}

TEST_F(Vt, ScrollingInsideTheRegion) {
  feed("\033[1;1Htop\033[24;1Hbottom\033[2;4r\033[2;1Hone\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(row(1, 1, 3), "top");
  EXPECT_EQ(row(2, 1, 5), "two  ");
  EXPECT_EQ(row(3, 1, 5), "three");
  EXPECT_EQ(row(4, 1, 5), "four ");
  EXPECT_EQ(row(24, 1, 6), "bottom");
  feed("\033[2;1H\033M");   // reverse index at the top margin scrolls down
  EXPECT_EQ(row(2, 1, 5), "     ");
  EXPECT_EQ(row(3, 1, 5), "two  ");
  EXPECT_EQ(row(1, 1, 3), "top");
}

TEST_F(Vt, Erasing) {
  const std::string full = "\033[1;1H" + std::string(80, 'x') + "\033[2;1H" + std::string(80, 'y') +
                           "\033[3;1H" + std::string(80, 'z');
  struct EraseCase {
    const char* bytes;
    const char* line1;   // columns 1-4 and 78-80 of lines 1-3
    const char* line2;
    const char* line3;
  };
  const EraseCase cases[] = {
      {"\033[2;3H\033[K", "xxxxxxx", "yy     ", "zzzzzzz"},
      {"\033[2;3H\033[1K", "xxxxxxx", "   yyyy", "zzzzzzz"},
      {"\033[2;3H\033[2K", "xxxxxxx", "       ", "zzzzzzz"},
      {"\033[2;3H\033[J", "xxxxxxx", "yy     ", "       "},
      {"\033[2;3H\033[1J", "       ", "   yyyy", "zzzzzzz"},
      {"\033[2;3H\033[2J", "       ", "       ", "       "},
  };
  for (const EraseCase& e : cases) {
    SetUp();
    feed(full);
    feed(e.bytes);
    SCOPED_TRACE(e.bytes);
    EXPECT_EQ(row(1, 1, 4) + row(1, 78, 80), e.line1);
    EXPECT_EQ(row(2, 1, 4) + row(2, 78, 80), e.line2);
    EXPECT_EQ(row(3, 1, 4) + row(3, 78, 80), e.line3);
  }
}

TEST_F(Vt, InsertModePushesTheLineRight) {
  feed("abcdef\033[1;3H\033[4hXY\033[4lZ");
  EXPECT_EQ(row(1, 1, 9), "abXYZdef ");
}

TEST_F(Vt, TabStops) {
  feed("\033[3g\033[1;5H\033H\033[1;30H\033H\r\tA\tB\tC");
  EXPECT_EQ(ch(1, 5), 'A');
  EXPECT_EQ(ch(1, 30), 'B');
  EXPECT_EQ(ch(1, 80), 'C');   // no stop left: the last column
  feed("\033[1;5H\033[g\r\tD");
  EXPECT_EQ(ch(1, 30), 'D');
}

TEST_F(Vt, CharacterSets) {
  feed("\033(0qx\033(Bq");
  EXPECT_EQ(ch(1, 1), 0xC4);
  EXPECT_EQ(ch(1, 2), 0xB3);
  EXPECT_EQ(ch(1, 3), 'q');
  feed("\033)0a\016lqk\017a");   // G1 through SO, back with SI
  EXPECT_EQ(ch(1, 4), 'a');
  EXPECT_EQ(ch(1, 5), 0xDA);
  EXPECT_EQ(ch(1, 6), 0xC4);
  EXPECT_EQ(ch(1, 7), 0xBF);
  EXPECT_EQ(ch(1, 8), 'a');
  feed("\033(A#\033(B#");
  EXPECT_EQ(ch(1, 9), 0x9C);
  EXPECT_EQ(ch(1, 10), '#');
  feed("\033(0\0337\033(B\0338_`~");   // the saved cursor keeps the sets
  EXPECT_EQ(ch(1, 11), 0x20);
  EXPECT_EQ(ch(1, 12), 0x04);
  EXPECT_EQ(ch(1, 13), 0x07);
}

TEST_F(Vt, Attributes) {
  const uint8_t normal = vt_state.normal;
  struct AttrCase {
    const char* bytes;
    uint8_t want;
  };
  const AttrCase cases[] = {
      {"\033[1mA", uint8_t(normal | 0x08)},
      {"\033[5mA", uint8_t(normal | 0x80)},
      {"\033[7mA", uint8_t((normal << 4) | (normal >> 4))},
      {"\033[4mA", uint8_t((normal << 4) | (normal >> 4))},   // underline shows reversed in colour
      {"\033[1;5mA", uint8_t(normal | 0x88)},
      {"\033[5m\033[1mA", uint8_t(normal | 0x08)},   // the first parameter sets
      {"\033[1;5;25mA", uint8_t(normal | 0x08)},
      {"\033[1;2mA", normal},
      {"\033[7;27mA", normal},
      {"\033[1m\033[mA", normal},
      {"\033[1m\033[22mA", normal},
  };
  for (const AttrCase& a : cases) {
    SetUp();
    feed(a.bytes);
    SCOPED_TRACE(a.bytes);
    EXPECT_EQ(attr(1, 1), a.want);
  }
}

TEST_F(Vt, MonochromeUnderline) {
  video_use_monochrome(1);
  vt_state = VtState{};
  vt_prepare();
  feed("\033[4mA");
  EXPECT_EQ(attr(1, 1) & 0x07, 0x01);
}

TEST_F(Vt, ColourRepaintsTheScreen) {
  const uint8_t normal = vt_state.normal;
  feed("a\033[7mb\033[0m\033[31;44mc");
  const uint8_t red_on_blue = 0x14;
  EXPECT_EQ(vt_state.normal, red_on_blue);
  EXPECT_EQ(attr(1, 1), red_on_blue);                  // had the old normal colours
  EXPECT_EQ(attr(1, 2), 0x41);                          // did not: reversed
  EXPECT_EQ(attr(1, 3), red_on_blue);
  EXPECT_EQ(attr(24, 80), red_on_blue);
  EXPECT_NE(normal, red_on_blue);
  feed("\033[33;47m");                                  // yellow 14 on white 15
  EXPECT_EQ(vt_state.normal, 0xFE);
}

TEST_F(Vt, ReverseScreenSwapsEveryCell) {
  const uint8_t normal = vt_state.normal;
  const uint8_t swapped = uint8_t((normal << 4) | (normal >> 4));
  feed("a\033[?5hb");
  EXPECT_EQ(attr(1, 1), swapped);
  EXPECT_EQ(attr(1, 2), swapped);
  EXPECT_EQ(attr(10, 10), swapped);
  feed("\033[?5l");
  EXPECT_EQ(attr(1, 2), normal);
}

TEST_F(Vt, WideModeChangesOnlyTheLineWidth) {
  feed("xyz\033[?3h");
  EXPECT_EQ(vt_state.width, 132);
  EXPECT_EQ(ch(1, 1), ' ');
  cursor_is(1, 1);
  feed("\033[1;120Hq\033[1;200H");
  cursor_is(1, 132);
  EXPECT_EQ(video.cursor_col, 79);
  feed("\033[5;9r\033[?6h\033[?3l");   // back to 80: origin and region reset
  EXPECT_EQ(vt_state.width, 80);
  EXPECT_EQ(vt_state.origin, 0);
  EXPECT_EQ(vt_state.bottom, 24);
  cursor_is(1, 1);
}

TEST_F(Vt, Identification) {
  for (const char* ask : {"\033Z", "\033[c", "\033[0c"}) {
    sent.clear();
    feed(ask);
    EXPECT_EQ(sent, "\033[?1;2c") << ask + 1;
  }
  sent.clear();
  feed("\033[>c");   // the secondary question is not answered
  EXPECT_EQ(sent, "");
}

TEST_F(Vt, CursorVisibility) {
  feed("\033[5;5H\033[?25l");
  EXPECT_EQ(video.cursor_row, 24);
  feed("\033[?25h");
  EXPECT_EQ(video.cursor_row, 4);
  EXPECT_EQ(video.cursor_col, 4);
}

TEST_F(Vt, TooManyParametersAreNotActedOn) {
  feed("\033[3;4H\033[1;2;3;4;5;6;7;8;9;10;11H");
  cursor_is(3, 4);
  EXPECT_EQ(ch(3, 4), ' ');   // nothing of the sequence shows
  feed("\033[1;2;3;4;5;6;7;8;9;10H");
  cursor_is(1, 2);             // ten are still taken
}

TEST_F(Vt, ClassesForTheCapture) {
  EXPECT_EQ(feed("ab\r\n"), "0000");
  EXPECT_EQ(feed("\033[2J"), "1112");
  EXPECT_EQ(feed("\033[7m"), "1111");
  EXPECT_EQ(feed("\033[1;1H\033[K"), "111112" "112");
  EXPECT_EQ(feed("\033E\033D"), "1211");
  EXPECT_EQ(feed("\033(0\033#8"), "111" "111");
  EXPECT_EQ(feed("\xE9"), "1");
}

TEST_F(Vt, HighBytesAreNotDisplayed) {
  feed("\xE9" "a\xC1");
  EXPECT_EQ(ch(1, 1), 'a');
  EXPECT_EQ(ch(1, 2), ' ');
  cursor_is(1, 2);
}

TEST_F(Vt, ASequenceSplitOrCutRecovers) {
  feed("\033[1");
  feed("0;2");
  feed("0H*");
  EXPECT_EQ(ch(10, 20), '*');
  feed("\033[12\033[3;3H+");   // a new ESC inside a sequence starts afresh
  EXPECT_EQ(ch(3, 3), '+');
  feed("\033[10;10H\033[3\r\bA");   // control characters act inside a sequence
  cursor_is(7, 1);
  feed("\033[3\030B");              // CAN cancels it
  EXPECT_EQ(ch(7, 1), 'B');
  EXPECT_EQ(vt_state.parse, kVtGround);
  feed("\033[3;5H\033(");
  feed("0q");
  EXPECT_EQ(ch(3, 5), 0xC4);
  feed("\033(B\033P1$r0m\033\\\033]0;title\007\033*B\033[0 qz");   // strings and unknown sequences
  EXPECT_EQ(row(3, 5, 7), "\xC4z ");
}

TEST_F(Vt, FullResetClearsAndHomes) {
  feed("\033[?7h\033[5;10r\033[4h\033[=\033[?1hxyz\033[10;10H\033c");
  cursor_is(1, 1);
  EXPECT_EQ(ch(1, 1), ' ');
  EXPECT_EQ(vt_state.autowrap, 0);
  EXPECT_EQ(vt_state.insert, 0);
  EXPECT_EQ(vt_state.top, 1);
  EXPECT_EQ(vt_state.bottom, 24);
  EXPECT_EQ(vt_state.keypad_application, 0);
  EXPECT_EQ(vt_state.cursor_prefix, '[');
}

TEST_F(Vt, KeysAsAVt100SendsThem) {
  struct KeyCase {
    const char* modes;
    uint16_t key;
    const char* want;
  };
  const KeyCase cases[] = {
      {"", 0x0E08, "\x7f"},
      {"", 0x3B00, "\033P"},
      {"", 0x3E00, "\033S"},
      {"", 0x4800, "\033[A"},
      {"", 0x4B00, "\033[D"},
      {"\033[?1h", 0x5000, "\033OB"},
      {"\033[?1h", 0x4DE0, "\033OC"},   // the grey arrows too
      {"", 0x4737, "7"},
      {"", 0x372A, "-"},
      {"", 0x4A2D, ","},
      {"", 0x4E2B, "\r"},
      {"", 0x532E, "."},
      {"\033=", 0x5230, "\033Op"},
      {"\033=", 0x4939, "\033Oy"},
      {"\033=", 0x532E, "\033On"},
      {"\033=", 0x372A, "\033Om"},
      {"\033=", 0x4A2D, "\033Ol"},
      {"\033=", 0x4E2B, "\033OM"},
      {"\033=\033>", 0x4737, "7"},
      {"", 0x1E61, "a"},
      {"", 0x0C2D, "-"},                // the main keyboard's minus is itself
      {"", 0x4400, ""},                 // F10 sends nothing
  };
  for (const KeyCase& k : cases) {
    SetUp();
    feed(k.modes);
    sent.clear();
    vt_key(k.key);
    EXPECT_EQ(sent, k.want) << std::hex << k.key;
  }
  vt_state.backspace_del = 0;
  sent.clear();
  vt_key(0x0E08);
  EXPECT_EQ(sent, "\b");
}

}  // namespace
