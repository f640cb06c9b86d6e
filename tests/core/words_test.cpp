// Splitting, rejoining and trimming the shared line buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/words.h"

namespace {

std::vector<std::string> split(const char* text) {
  words_split(text);
  std::vector<std::string> out;
  for (int i = 0; i < words.count; i++) out.emplace_back(words.start[i]);
  return out;
}

struct SplitCase {
  const char* text;
  std::vector<std::string> words;
  int length;
};

TEST(Words, SplitTable) {
  const SplitCase cases[] = {
      {"  send   CR  ", {"send", "CR"}, 11},
      {"abc\r\ndef", {"abc"}, 3},
      {"abc\ndef ghi", {"abc"}, 3},
      {"", {}, 0},
      {"     ", {}, 0},
      {"a\tb", {"a\tb"}, 3},
      {"one", {"one"}, 3},
      {"answers MAIL> send /CC", {"answers", "MAIL>", "send", "/CC"}, 22},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split(c.text), c.words) << c.text;
    EXPECT_EQ(words.length, c.length) << c.text;
  }
}

TEST(Words, TrailingBlanksBecomeNuls) {
  words_split("  send   CR  ");
  for (int i = words.length; i < kLineBufferSize; i++) ASSERT_EQ(words.line[i], 0) << i;
}

TEST(Words, RejoinGivesTheRestOfTheLine) {
  words_split("answers MAIL> send /CC");
  words_rejoin();
  EXPECT_STREQ(words.start[1], "MAIL> send /CC");
  EXPECT_STREQ(words.start[0], "answers MAIL> send /CC");
}

TEST(Words, RejoinKeepsDoubleBlanksAsTheyWereSplit) {
  words_split("a  b");
  words_rejoin();
  // The first blank is the end of "a" again; the second was never touched.
  EXPECT_EQ(std::string(words.line, 4), "a  b");
}

TEST(Words, TrimRemovesTrailingWhiteSpace) {
  words_split("abcd \t");
  words_trim();
  EXPECT_STREQ(words.line, "abcd");
  EXPECT_EQ(words.length, 4);
}

TEST(Words, LongLinesAreCutAt254) {
  std::string text(300, 'x');
  words_split(text.c_str());
  EXPECT_EQ(words.count, 1);
  EXPECT_EQ(words.length, 254);
  EXPECT_EQ(words.line[254], 0);
}

TEST(Words, AFullBufferOfWordsStaysInsideTheTables) {
  std::string text;
  while (text.size() < 300) text += "a ";
  words_split(text.c_str());
  EXPECT_EQ(words.count, 127);
  EXPECT_EQ(words.length, 253);  // the end of the 127th word
  EXPECT_STREQ(words.start[126], "a");
}

}  // namespace
