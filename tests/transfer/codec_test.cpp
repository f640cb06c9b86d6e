// tests/transfer/codec_test.cpp -- the pure parts of the transfers: CRCs,
// the YMODEM header, names, DOS dates, block plans, estimates, ZMODEM frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "transfer/crc.h"
#include "transfer/estimate.h"
#include "transfer/fileinfo.h"
#include "transfer/xmodem.h"
#include "transfer/zframe.h"

namespace {

const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(Crc, CheckValues) {
  EXPECT_EQ(crc16_block(0, bytes("123456789"), 9), 0x31C3);
  EXPECT_EQ(~crc32_block(0xFFFFFFFFu, bytes("123456789"), 9), 0xCBF43926u);
  // A block followed by its own CRC, high byte first, checks to 0.
  uint8_t b[11];
  memcpy(b, "123456789", 9);
  b[9] = 0x31;
  b[10] = 0xC3;
  EXPECT_EQ(crc16_block(0, b, 11), 0);
}

TEST(Crc, BlocksAgreeWithTheByteSteps) {
  uint8_t data[64];
  for (size_t i = 0; i < sizeof data; i++) data[i] = uint8_t(i * 37 + 11);
  for (size_t start = 0; start < 8; start++) {
    uint32_t step = 0xFFFFFFFFu;
    for (size_t n = 0; start + n <= sizeof data; n++) {
      EXPECT_EQ(crc32_block(0xFFFFFFFFu, data + start, n), step) << start << " " << n;
      if (start + n < sizeof data) step = crc32_update(step, data[start + n]);
    }
  }
}

TEST(FileHeader, BuildsNameLengthOctalTimeAndTotals) {
  uint8_t h[128];
  size_t n = fileinfo_build(h, "DL/Report.TXT", 20480, 0777, 3, 50000);
  const char want[] = "report.txt\0" "20480 777 0 0 3 50000";
  ASSERT_EQ(n, sizeof want);
  EXPECT_EQ(memcmp(h, want, sizeof want), 0);
  for (size_t i = n; i < 128; i++) EXPECT_EQ(h[i], 0) << i;
  // Bytes remaining only follow a files-remaining count.
  n = fileinfo_build(h, "a", 5, 8, 0, 99);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h) + 2), "5 10 0 0");
}

TEST(FileHeader, ParsesEveryFieldAndToleratesMissingOnes) {
  FileInfo info;
  const char full[] = "longfilename.text\0" "2148 14023340720 100644 0 3 9000";
  fileinfo_parse(bytes(full), sizeof full, &info);
  EXPECT_STREQ(info.name, "longfile.tex");
  EXPECT_EQ(info.length, 2148u);
  EXPECT_EQ(info.mtime, 014023340720u);
  EXPECT_EQ(info.files_left, 3);
  EXPECT_EQ(info.bytes_left, 9000u);
  const char bare[] = "x.y\0";
  fileinfo_parse(bytes(bare), sizeof bare, &info);
  EXPECT_STREQ(info.name, "x.y");
  EXPECT_EQ(info.length, 0u);
  EXPECT_EQ(info.files_left, 0);
  // The base name comes from the whole name, however long its path.
  std::string longer = std::string(200, 'd') + "/" + std::string(60, 'e') + "/x.txt";
  longer.push_back('\0');
  longer += "7 0 0 0";
  longer.push_back('\0');
  fileinfo_parse(bytes(longer.c_str()), longer.size(), &info);
  EXPECT_STREQ(info.name, "x.txt");
  EXPECT_EQ(info.length, 7u);
  uint8_t empty[128] = {};
  fileinfo_parse(empty, 128, &info);
  EXPECT_STREQ(info.name, "");   // the end of a batch
}

TEST(FileHeader, HostileNamesBecomeSafeBaseNames) {
  struct {
    const char* raw;
    const char* safe;
  } cases[] = {
      {"../x", "x"},
      {"/etc/passwd", "passwd"},
      {"a/b", "b"},
      {"C:\\DOS\\cmd.com", "cmd.com"},
      {"..", "noname"},
      {".", "noname"},
      {"../..", "noname"},
      {"ev\x01il\x1b[2J.t\x7fxt", "evil[2J.txt"},
      {"a.b.c.d", "a.bcd"},
      {"verylongname", "verylong"},
      {"dir/", "noname"},
      {".bashrc", "bashrc"},   // no received file is hidden
      {"...x.y", "x.y"},
      {"name.", "name"},
  };
  for (const auto& c : cases) {
    char out[kFileNameMax];
    fileinfo_safe_name(c.raw, out);
    EXPECT_STREQ(out, c.safe) << c.raw;
  }
}

TEST(FileHeader, PlainBlockZero) {
  uint8_t b[128] = {};
  b[0] = 0x10;   // 0x2710 = 10000 bytes
  b[1] = 0x27;
  b[4] = 0x00;   // 12:00:00
  b[5] = 0x60;
  b[6] = 0x21;   // 1980-01-01
  b[7] = 0x00;
  memcpy(b + 8, "NOTES.TXT       ", 16);
  memcpy(b + 25, "HostXfer", 8);
  FileInfo info;
  fileinfo_parse_plain(b, &info);
  EXPECT_STREQ(info.name, "NOTES.TXT");
  EXPECT_EQ(info.length, 10000u);
  EXPECT_EQ(info.mtime, 315532800u + 12 * 3600);
  EXPECT_STREQ(info.program, "HostXfer");
}

TEST(DosDate, ConvertsBothWaysAndClamps) {
  // 1984-02-29 23:59:58 (a leap day).
  uint16_t date = uint16_t(4 << 9 | 2 << 5 | 29), time = uint16_t(23 << 11 | 59 << 5 | 29);
  uint32_t secs = fileinfo_dos_to_secs(date, time);
  EXPECT_EQ(secs, 315532800u + (366 + 365 + 365 + 365 + 31 + 28) * 86400u + 86398u);
  uint16_t d2, t2;
  fileinfo_secs_to_dos(secs + 1, &d2, &t2);   // odd seconds fall to the even one
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
  fileinfo_secs_to_dos(1000, &d2, &t2);       // before 1980
  EXPECT_EQ(d2, uint16_t(1 << 5 | 1));
  EXPECT_EQ(t2, 0);
}

TEST(BlockPlan, LongBlocksShortTailRule) {
  struct {
    uint32_t length;
    bool long_blocks;
    uint32_t count, big;
  } cases[] = {
      {0, false, 0, 0},     {1, false, 1, 0},      {128, false, 1, 0},  {129, false, 2, 0},
      {1024, true, 1, 1},   {2148, true, 3, 2},    {2000, true, 2, 2},  {1920, true, 8, 1},
      {1921, true, 2, 2},   {100, true, 1, 0},     {0, true, 0, 0},
  };
  for (const auto& c : cases) {
    BlockPlan p = xmodem_plan(c.length, c.long_blocks);
    EXPECT_EQ(p.count, c.count) << c.length;
    EXPECT_EQ(p.big, c.big) << c.length;
  }
  BlockPlan p = xmodem_plan(2148, true);
  EXPECT_EQ(xmodem_block_offset(p, 2), 1024u);
  EXPECT_EQ(xmodem_block_offset(p, 3), 2048u);
  EXPECT_EQ(xmodem_block_size(p, 2), 1024u);
  EXPECT_EQ(xmodem_block_size(p, 3), 128u);
}

TEST(Estimate, TextsAtTheLineRate) {
  char out[96];
  estimate_batch_line(out, sizeof out, 3, 20480, 2400);
  EXPECT_STREQ(out, "Total:  3 files  20480 bytes  estimated 1.6 minutes");
  estimate_text(out, sizeof out, 10, 0);   // at least 3 seconds, plus 3
  EXPECT_STREQ(out, "10 bytes  estimated 0.1 minutes");
}

// ---- ZMODEM frames ----

// The reader's window covers the first half of the bytes; `more` hands out
// the rest one at a time, so both of the reader's paths are used.
struct Buffer {
  std::vector<uint8_t> bytes;
  XLineWindow in{};
  size_t pos = 0;
};

int buffer_more(void* ctx, unsigned) {
  Buffer* b = static_cast<Buffer*>(ctx);
  return b->pos < b->bytes.size() ? int(b->bytes[b->pos++]) : int(kZTimeout);
}

ZReader reader_on(Buffer& b, bool escape_ctl) {
  const uint8_t* at = b.bytes.data();
  b.pos = b.bytes.size() / 2;
  b.in = XLineWindow{at, at, at + b.pos};
  return ZReader{&b.in, buffer_more, &b, escape_ctl, 10, 1400, false};
}

std::vector<uint8_t> encode_data(const std::vector<uint8_t>& data, bool escape_ctl, uint8_t last) {
  ZWriter w;
  zframe_writer_init(&w, escape_ctl);
  w.last = last;
  zframe_data(&w, data.data(), data.size(), ZCRCE, false);
  size_t end = 0;   // up to the ZDLE that starts the frame end
  while (end + 1 < w.n && !(w.buf[end] == 0x18 && w.buf[end + 1] == ZCRCE)) end++;
  return std::vector<uint8_t>(w.buf, w.buf + end);
}

TEST(ZFrame, EscapesWhatTheLineCannotCarry) {
  using V = std::vector<uint8_t>;
  // Always: ZDLE, DLE, XON, XOFF with or without bit 7 (0x98 is left alone).
  EXPECT_EQ(encode_data({0x18, 0x10, 0x91, 0x13, 0x98, 0x41}, false, 0),
            (V{0x18, 0x58, 0x18, 0x50, 0x18, 0xD1, 0x18, 0x53, 0x98, 0x41}));
  // CR only after '@' unless every control character is escaped.
  EXPECT_EQ(encode_data({'@', 0x0D, 'A', 0x0D}, false, 0), (V{'@', 0x18, 0x4D, 'A', 0x0D}));
  EXPECT_EQ(encode_data({0x0D}, false, '@'), (V{0x18, 0x4D}));
  EXPECT_EQ(encode_data({0x00, 0x98, 0x7F, 0xFF, 0x20}, true, 0),
            (V{0x18, 0x40, 0x18, 0xD8, 0x7F, 0xFF, 0x20}));
}

TEST(ZFrame, HeadersAndSubpacketsRoundTrip) {
  std::vector<uint8_t> data(1024);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + (i >> 3));
  for (bool crc32 : {false, true}) {
    for (bool esc : {false, true}) {
      ZWriter w;
      zframe_writer_init(&w, esc);
      uint8_t h[4];
      zframe_pos(h, 0x12345678);
      zframe_hex_header(&w, ZRPOS, h);
      zframe_bin_header(&w, ZDATA, h, crc32);
      zframe_data(&w, data.data(), data.size(), ZCRCG, crc32);
      Buffer b;
      b.bytes.assign(w.buf, w.buf + w.n);
      ZReader r = reader_on(b, esc);
      uint8_t got[4];
      EXPECT_EQ(zframe_read_header(&r, got), ZRPOS);
      EXPECT_EQ(zframe_get_pos(got), 0x12345678u);
      EXPECT_EQ(zframe_read_header(&r, got), ZDATA);
      EXPECT_EQ(r.header_crc32, crc32);
      uint8_t buf[1024];
      size_t n = 0;
      EXPECT_EQ(zframe_read_data(&r, buf, sizeof buf, &n), ZCRCG);
      EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), data);
    }
  }
}

TEST(ZFrame, ReaderFaults) {
  ZWriter w;
  zframe_writer_init(&w, false);
  uint8_t h[4] = {1, 2, 3, 4};
  zframe_bin_header(&w, ZDATA, h, true);
  uint8_t data[] = {'a', 'b', 'c'};
  zframe_data(&w, data, 3, ZCRCW, true);
  std::vector<uint8_t> good(w.buf, w.buf + w.n);
  uint8_t got[4], buf[8];
  size_t n;
  {   // a flipped data byte fails the data CRC
    Buffer b{good};
    b.bytes[b.bytes.size() - 7] ^= 0x01;
    ZReader r = reader_on(b, false);
    EXPECT_EQ(zframe_read_header(&r, got), ZDATA);
    EXPECT_EQ(zframe_read_data(&r, buf, sizeof buf, &n), kZBadDataCrc);
  }
  {   // a flipped header byte fails the header CRC
    Buffer b{good};
    b.bytes[4] ^= 0x01;
    ZReader r = reader_on(b, false);
    EXPECT_EQ(zframe_read_header(&r, got), kZBadHeaderCrc);
  }
  {   // more data than the buffer holds
    Buffer b{good};
    ZReader r = reader_on(b, false);
    EXPECT_EQ(zframe_read_header(&r, got), ZDATA);
    EXPECT_EQ(zframe_read_data(&r, buf, 2, &n), kZTooLong);
  }
  {   // five CANs cancel, even inside a subpacket
    Buffer b;
    b.bytes = {0x18, 0x18, 0x18, 0x18, 0x18};
    ZReader r = reader_on(b, false);
    EXPECT_EQ(zframe_read_header(&r, got), kZCancelled);
    r = reader_on(b, false);
    EXPECT_EQ(zframe_read_data(&r, buf, sizeof buf, &n), kZCancelled);
  }
  {   // an escape of a character that is never escaped
    Buffer b;
    b.bytes = {'x', 0x18, '!'};
    ZReader r = reader_on(b, false);
    EXPECT_EQ(zframe_read_data(&r, buf, sizeof buf, &n), kZBadEscape);
  }
  {   // line noise before a header counts against the garbage limit
    Buffer b;
    b.bytes.assign(50, 'q');
    ZReader r = reader_on(b, false);
    r.garbage_limit = 20;
    EXPECT_EQ(zframe_read_header(&r, got), kZGarbage);
  }
  {   // XON/XOFF and, with escaping on, raw control characters are dropped
    Buffer b;
    b.bytes = {'a', 0x11, 0x93, 0x01, 'b', 0x18, 'h', 'x', 'y'};
    ZReader r = reader_on(b, true);
    int end = zframe_read_data(&r, buf, sizeof buf, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buf[1], 'b');
    EXPECT_EQ(end, kZBadDataCrc);   // "xy" is not the CRC
  }
}

}  // namespace
