// Video memory: scrolling, dumps, the character set.
#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"

namespace {

std::string row_text(int r) {
  std::string s;
  for (int c = 0; c < kVideoCols; c++) s += char(video.cells[r][c].ch);
  return s;
}

void fill_rows() {
  for (int r = 0; r < kVideoRows; r++) video_put(r, 0, uint8_t('A' + r), 0x07);
}

}  // namespace

TEST(Video, ScrollMovesOnlyTheRectangle) {
  struct Case {
    int lines;
    const char* rows_2_to_5;   // column 0 of rows 2-5 afterwards
  } cases[] = {
      {1, "DEF "}, {-1, " CDE"}, {2, "EF  "}, {0, "    "}, {9, "    "},
  };
  for (const Case& c : cases) {
    video_reset();
    fill_rows();
    video_scroll(c.lines, 2, 0, 5, 10, 0x1F);
    std::string got;
    for (int r = 2; r <= 5; r++) got += char(video.cells[r][0].ch);
    EXPECT_EQ(got, c.rows_2_to_5) << "lines " << c.lines;
    EXPECT_EQ(video.cells[1][0].ch, 'B');
    EXPECT_EQ(video.cells[6][0].ch, 'G');
  }
  video_reset();
  fill_rows();
  video_scroll(1, 2, 1, 5, 10, 0x1F);   // column 0 lies outside: untouched
  EXPECT_EQ(video.cells[2][0].ch, 'C');
  EXPECT_EQ(video.cells[5][1].attr, 0x1F);
}

TEST(Video, GenerationMovesOnlyOnChange) {
  video_reset();
  uint32_t g = video.generation;
  video_put(0, 0, ' ', 0x07);   // the same cell again
  video_set_cursor(0, 0);
  EXPECT_EQ(video.generation, g);
  video_put(0, 0, 'x', 0x07);
  EXPECT_NE(video.generation, g);
  video_put(30, 90, 'x', 0x07);   // off screen: ignored, no crash
}

TEST(Video, MonochromeAdapterShowsInEquipmentWordAndMode) {
  video_reset();
  EXPECT_EQ((video_equipment() >> 4) & 3, 2);
  video_use_monochrome(1);
  EXPECT_EQ((video_equipment() >> 4) & 3, 3);
  EXPECT_EQ(video_mode(), kVideoModeMono);
}

TEST(Video, DumpIsUtf8TextThenAttributeRuns) {
  video_reset();
  video_write(0, 0, "\xDA\xC4\xBF Hi", 0x17);
  video_put(24, 79, 0xAF, 0x70);
  static char text[kVideoDumpMax];
  video_dump_text(text, sizeof text);
  std::string dump = text;
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "┌─┐ Hi" + std::string(74, ' '));
  EXPECT_NE(dump.find("\n00 0-5:17 6-79:07\n"), std::string::npos);
  EXPECT_NE(dump.find("\n24 0-78:07 79-79:70\n"), std::string::npos);
  EXPECT_NE(dump.find("»\n"), std::string::npos);
}

TEST(Video, CharacterSetRoundTrips) {
  for (int ch = 1; ch < 256; ch++) {
    EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(uint8_t(ch))), ch) << ch;
  }
  EXPECT_EQ(cp437_to_unicode(0xC4), 0x2500u);
  EXPECT_EQ(cp437_to_unicode(0x82), 0x00E9u);
  EXPECT_EQ(cp437_from_unicode(0x4E00), 0);   // no PC form
}

TEST(Video, RowTextHelperSeesWrites) {
  video_reset();
  video_write(3, 78, "abc", 0x07);   // clipped at the row end
  EXPECT_EQ(row_text(3).substr(78), "ab");
  EXPECT_EQ(video.cells[4][0].ch, ' ');
}
