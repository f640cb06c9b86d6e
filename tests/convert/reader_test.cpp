// The reader over real files written by the record manager itself.
//
// The expected values come from the files' bytes, read with a hex viewer:
// MBBSEMU.DAT holds four records in the slots at 0xA06, 0xA60, 0xABA and
// 0xB14 (page 5, slot length 90); each has "Sysop" at byte 2, an int32 at
// 34, a string at 38 and its auto-increment number at 70:
//   1: 3444        "3444"         2: 7776        "7776"
//   3: 0x3EB7D159  "StringValue"  4: 0xDB4E2979  "stringValue"
// so key 1 (signed) orders them 4 1 2 3 and key 2 (case counts) 1 2 3 4;
// key 0 holds "Sysop" four times, duplicates in the order they came.
// VARIABLE.DAT's records (created from VARIABLE.BCR) are
// DE AD BE EF, then int16 i % 64 (key 0, duplicates) and int16 i (key 1),
// for i = 0 ... 1023, each with a variable part of i bytes 0, 1, 2 ...
// (mod 256); their slots and fragments were followed by hand for i = 1, 2,
// 995 and 996, whose parts span three pages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/btr.h"
#include "tests/convert/convert_fixture.h"

namespace {

std::string fixture(const char* name) { return std::string(ORVIK_BTR_FIXTURES) + "/" + name; }

struct Reader {
  BtrPosition pos;
  uint8_t key[kBtrKeyBufLen + 1] = {};
  uint8_t data[4096] = {};
  uint16_t len = 0;

  int open(const std::string& path) {
    memset(key, 0, sizeof key);
    memcpy(key, path.c_str(), path.size());
    len = 0;
    return btr_call(kBtrOpen, pos, data, &len, key, 0);
  }
  int call(int op, int key_number) {
    len = sizeof data;
    return btr_call(op, pos, data, &len, key, key_number);
  }
  std::vector<uint8_t> record() const { return std::vector<uint8_t>(data, data + len); }
};

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_whole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

int32_t int32_at(const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
int int16_at(const uint8_t* p) { return p[0] | p[1] << 8; }

class RealFiles : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    btr_reset();
    if (!fixture_exists(fixture("MBBSEMU.DAT"))) GTEST_SKIP() << "no real files at " << ORVIK_BTR_FIXTURES;
  }
  void TearDown() override {
    btr_reset();
    ScratchDir::TearDown();
  }
};

TEST_F(RealFiles, FixedRecordsInTheOrderOfEachKey) {
  Reader r;
  ASSERT_EQ(r.open(fixture("MBBSEMU.DAT")), kBtrOk) << btr_reason();
  ASSERT_EQ(r.call(kBtrGetFirst, 0), kBtrOk);
  ASSERT_EQ(r.len, 74);
  EXPECT_STREQ(reinterpret_cast<char*>(r.data + 2), "Sysop");
  EXPECT_EQ(int32_at(r.data + 34), 3444);
  EXPECT_EQ(int32_at(r.data + 70), 1);
  ASSERT_EQ(r.call(kBtrGetPosition, 0), kBtrOk);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 4), (std::vector<uint8_t>{0, 0, 0x06, 0x0A}));

  const std::vector<int> order[4] = {{1, 2, 3, 4}, {4, 1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}};
  for (int k = 0; k < 4; k++) {
    std::vector<int> seen;
    for (int st = r.call(kBtrGetFirst, k); st == kBtrOk; st = r.call(kBtrGetNext, k)) seen.push_back(int32_at(r.data + 70));
    EXPECT_EQ(seen, order[k]) << "key " << k;
    EXPECT_EQ(r.call(kBtrGetNext, k), kBtrEndOfFile);
  }
  ASSERT_EQ(r.call(kBtrGetLast, 1), kBtrOk);
  EXPECT_EQ(int32_at(r.data + 70), 3);
  EXPECT_EQ(r.call(kBtrClose, 0), kBtrOk);
}

TEST_F(RealFiles, KeyOnlyGetsAndDirectGets) {
  Reader r;
  ASSERT_EQ(r.open(fixture("MBBSEMU.DAT")), kBtrOk) << btr_reason();
  // Key 1 = 7776: the second record, whose slot is at 0xA60.
  memset(r.key, 0, sizeof r.key);
  r.key[0] = 0x60, r.key[1] = 0x1E;
  ASSERT_EQ(r.call(kBtrKeyEqual, 1), kBtrOk);
  ASSERT_EQ(r.call(kBtrGetPosition, 1), kBtrOk);
  uint8_t position[4];
  memcpy(position, r.data, 4);
  EXPECT_EQ(std::vector<uint8_t>(position, position + 4), (std::vector<uint8_t>{0, 0, 0x60, 0x0A}));
  memcpy(r.data, position, 4);
  ASSERT_EQ(r.call(kBtrGetDirect, 1), kBtrOk);
  EXPECT_EQ(int32_at(r.data + 70), 2);
  ASSERT_EQ(r.call(kBtrGetNext, 1), kBtrOk);   // the direct get made it current in key 1
  EXPECT_EQ(int32_at(r.data + 70), 3);

  struct Case {
    const char* value;
    int op, status, autoinc;
  } cases[] = {
      {"S", kBtrKeyGreaterEq, kBtrOk, 3},             // "StringValue" < "stringValue"
      {"stringValue", kBtrKeyEqual, kBtrOk, 4},
      {"stringvalue", kBtrKeyEqual, kBtrKeyNotFound, 0},   // case counts in this key
      {"z", kBtrKeyGreaterEq, kBtrEndOfFile, 0},
  };
  for (const Case& c : cases) {
    memset(r.key, 0, sizeof r.key);
    strcpy(reinterpret_cast<char*>(r.key), c.value);
    ASSERT_EQ(r.call(c.op, 2), c.status) << c.value;
    if (c.status != kBtrOk) continue;
    ASSERT_EQ(r.call(kBtrGetPosition, 2), kBtrOk);
    memcpy(position, r.data, 4);
    memcpy(r.data, position, 4);
    ASSERT_EQ(r.call(kBtrGetDirect, 2), kBtrOk);
    EXPECT_EQ(int32_at(r.data + 70), c.autoinc) << c.value;
  }
  // A position that holds no record.
  uint8_t nowhere[4] = {0, 0, 0x07, 0x0A};
  memcpy(r.data, nowhere, 4);
  EXPECT_EQ(r.call(kBtrGetDirect, 0), kBtrBadAddress);
  EXPECT_EQ(r.call(kBtrGetFirst, 4), kBtrBadKeyNumber);
}

TEST_F(RealFiles, VariableLengthPartsAndDuplicatesOverManyPages) {
  Reader r;
  ASSERT_EQ(r.open(fixture("VARIABLE.DAT")), kBtrOk) << btr_reason();
  int i = 0;
  for (int st = r.call(kBtrGetFirst, 1); st == kBtrOk; st = r.call(kBtrGetNext, 1), i++) {
    ASSERT_EQ(r.len, 8 + i) << i;
    ASSERT_EQ(int16_at(r.data + 4), i % 64);
    ASSERT_EQ(int16_at(r.data + 6), i);
    for (int j = 0; j < i; j++) ASSERT_EQ(r.data[8 + j], j & 0xFF) << i << " " << j;
  }
  EXPECT_EQ(i, 1024);
  // Key 0: 0, 64, 128 ... 960, then 1, 65 ...
  std::vector<int> seen;
  for (int st = r.call(kBtrGetFirst, 0); st == kBtrOk; st = r.call(kBtrGetNext, 0)) seen.push_back(int16_at(r.data + 6));
  ASSERT_EQ(seen.size(), 1024u);
  for (int n = 0; n < 1024; n++) ASSERT_EQ(seen[size_t(n)], (n % 16) * 64 + n / 16) << n;
  // Key 0 = 35: its first record is i = 35.
  memset(r.key, 0, sizeof r.key);
  r.key[0] = 35;
  ASSERT_EQ(r.call(kBtrKeyEqual, 0), kBtrOk);
  ASSERT_EQ(r.call(kBtrGetPosition, 0), kBtrOk);
  ASSERT_EQ(r.call(kBtrGetDirect, 0), kBtrOk);
  EXPECT_EQ(int16_at(r.data + 6), 35);
  ASSERT_EQ(r.call(kBtrGetNext, 0), kBtrOk);
  EXPECT_EQ(int16_at(r.data + 6), 99);
}

TEST_F(RealFiles, ALaterVersionIsRefusedInPlainWords) {
  Reader r;
  EXPECT_EQ(r.open(fixture("MULTIACS.DAT")), kBtrNotBtrieveFile);
  EXPECT_NE(std::string(btr_reason()).find("later version"), std::string::npos) << btr_reason();
  EXPECT_EQ(r.call(kBtrGetFirst, 0), kBtrNotOpen);
}

TEST_F(RealFiles, ABufferTooShortGetsThePartThatFits) {
  Reader r;
  ASSERT_EQ(r.open(fixture("VARIABLE.DAT")), kBtrOk);
  memset(r.key, 0, sizeof r.key);
  r.key[0] = 0xE8, r.key[1] = 0x03;   // i = 1000
  ASSERT_EQ(r.call(kBtrKeyEqual, 1), kBtrOk);
  ASSERT_EQ(r.call(kBtrGetPosition, 1), kBtrOk);
  r.len = 16;
  EXPECT_EQ(btr_call(kBtrGetDirect, r.pos, r.data, &r.len, r.key, 1), kBtrBufferShort);
  EXPECT_EQ(r.len, 16);
  EXPECT_EQ(int16_at(r.data + 6), 1000);
}

}  // namespace

namespace {

// Real files with one thing spoiled: refused at the open, or (a variable
// part, which is read with its record) at the get, never misread.
TEST_F(RealFiles, SpoiledFilesAreRefused) {
  struct Case {
    const char* what;
    const char* file;
    size_t at;                 // offset of the bytes changed
    std::vector<uint8_t> bytes;
    int status;                // of the open, or of the gets after it
  } cases[] = {
      {"a page size not a multiple of 512", "MBBSEMU.DAT", 0x08, {0x00, 0x03}, kBtrIoError},
      {"more pages than the file", "MBBSEMU.DAT", 0x26, {0x00, 0x00, 0x07, 0x00}, kBtrIoError},
      {"a float key", "MBBSEMU.DAT", 0x110 + 30 + 28, {2}, kBtrNotBtrieveFile},
      {"an alternate collating sequence", "MBBSEMU.DAT", 0x110 + 8, {0x21, 0x01}, kBtrNotBtrieveFile},
      {"a key beyond the record", "MBBSEMU.DAT", 0x110 + 20, {0x40, 0x00}, kBtrIoError},
      {"an index page numbered wrongly", "MBBSEMU.DAT", 0x200, {0x00, 0x00, 0x02, 0x00}, kBtrIoError},
      {"more entries than a page holds", "MBBSEMU.DAT", 0x206, {0x0C, 0x00}, kBtrIoError},
      {"a record pointer between slots", "MBBSEMU.DAT", 0x420, {0x00, 0x00, 0x07, 0x0A}, kBtrIoError},
      {"a broken duplicate chain", "MBBSEMU.DAT", 0xA54, {0x00, 0x00, 0xBA, 0x0A}, kBtrIoError},
      {"an entry's key that is not its record's", "MBBSEMU.DAT", 0x410, {0x00, 0x00, 0x00, 0x70}, kBtrIoError},
      {"an index that points at itself", "VARIABLE.DAT", 0x1000 + 8, {0x00, 0x00, 0x08, 0x00}, kBtrIoError},
      {"a fragment offset inside the offset table", "VARIABLE.DAT", 0x9FE, {0xF0, 0x01}, kBtrIoError},
      {"a fragment that points at itself", "VARIABLE.DAT", 0x8940C, {0x00, 0x4A, 0x04, 0x00}, kBtrIoError},
      {"a fragment number past the page's", "VARIABLE.DAT", 0x61A + 8, {0x00, 0x04, 0x00, 0x60}, kBtrIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    btr_reset();
    std::string bytes = read_whole(fixture(c.file));
    ASSERT_GT(bytes.size(), c.at + c.bytes.size());
    memcpy(&bytes[c.at], c.bytes.data(), c.bytes.size());
    write_whole("SPOILED.DAT", bytes);
    Reader r;
    int st = r.open("SPOILED.DAT");
    if (st == kBtrOk) {
      for (st = r.call(kBtrGetFirst, 0); st == kBtrOk; st = r.call(kBtrGetNext, 0)) {
      }
      if (st == kBtrEndOfFile) st = kBtrOk;
    }
    EXPECT_EQ(st, c.status) << btr_reason();
    EXPECT_NE(std::string(btr_reason()), "");
  }
}

}  // namespace
