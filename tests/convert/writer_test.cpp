// The test writer's files beside the real ones: a file rebuilt from the
// records of a real one must have its pages, and a bigger one the same
// structure (the same control record, data page layout, index depth and
// fragment chains), or the writer would only prove that it agrees with
// our own reader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/btr.h"
#include "convert/btr_format.h"
#include "tests/convert/btr_writer.h"
#include "tests/convert/convert_fixture.h"

using namespace btrfmt;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every record of a file in the order of key k.
std::vector<std::string> records_by_key(const std::string& path, int k) {
  BtrPosition pos;
  uint8_t key[kBtrKeyBufLen + 1] = {};
  uint8_t data[4096];
  uint16_t len = 0;
  memcpy(key, path.c_str(), path.size());
  std::vector<std::string> out;
  if (btr_call(kBtrOpen, pos, data, &len, key, 0) != kBtrOk) return {std::string("open failed: ").append(btr_reason())};
  len = sizeof data;
  for (int st = btr_call(kBtrGetFirst, pos, data, &len, key, k); st == kBtrOk;
       len = sizeof data, st = btr_call(kBtrGetNext, pos, data, &len, key, k))
    out.emplace_back(reinterpret_cast<char*>(data), len);
  btr_call(kBtrClose, pos, data, &len, key, 0);
  return out;
}

// The structure of a file, as text: the control record's fields (not the
// ones that say where things happen to lie), the pages by kind, each key's
// index depth, and whether parts run over several fragments.
std::string structure(const std::string& f) {
  std::ostringstream out;
  const uint8_t* h = u8(f);
  unsigned ps = get2(h + kFcrPageSize);
  out << "version " << std::hex << get2(h + kFcrVersion) << std::dec << " page " << ps << " keys "
      << get2(h + kFcrKeys) << " record " << get2(h + kFcrRecordLen) << " slot " << get2(h + kFcrSlotLen)
      << " records " << get4(h + kFcrRecords) << " free " << get4(h + kFcrFreePage) << " deleted "
      << get4(h + kFcrDeleted) << " flags " << get2(h + kFcrFlags) << " threshold " << get2(h + kFcrThreshold)
      << " varmark " << int(h[kFcrVarMark]) << "\n";
  unsigned pages = get4(h + kFcrPages);
  EXPECT_EQ(size_t(pages) * ps, f.size());
  unsigned at = kFcrKeySpecs;
  for (unsigned k = 0; k < get2(h + kFcrKeys); k++) {
    for (;;) {
      const uint8_t* d = h + at;
      at += kKeySpecLen;
      out << "key " << k << ":";
      for (int field : {kKsDistinct, kKsFlags, kKsKeyLen, kKsEntryLen, kKsMaxEntries, kKsMinEntries, kKsDupLinks,
                        kKsPosition, kKsLength})
        out << " " << (field == kKsDistinct ? get4(d + field) : get2(d + field));
      out << " type " << int(d[kKsType]);
      // Depth: down the first children from the root.
      int depth = 0;
      for (uint32_t p = get4(d + kKsRoot); p != kNone && depth < 10; depth++) {
        const uint8_t* page = h + size_t(p) * ps;
        EXPECT_EQ(get4(page), p);
        p = get2(page + kIndexCount) ? get4(page + kIndexEntries) : get4(page + kIndexRight);
      }
      out << " depth " << depth << "\n";
      if (!(get2(d + kKsFlags) & kKeySegment)) break;
    }
  }
  unsigned data_pages = 0, linked = 0;
  for (unsigned p = 1; p < pages; p++) {
    const uint8_t* page = h + size_t(p) * ps;
    EXPECT_EQ(get4(page), p) << "page " << p;
    if (get2(page + kPageUsage) & kDataPageBit) data_pages++;
    else if (h[kFcrVarMark] == 0xFF && get4(page + 6) == kNone) {
      // A page of fragments: its offset table, fragment 0 at the end.
      unsigned n = get2(page + kVarCount);
      for (unsigned i = 0; i < n; i++) linked += (get2(page + ps - 2 - 2 * i) & kFragLinked) ? 1 : 0;
    }
  }
  out << "data pages " << data_pages << (linked ? " with linked fragments" : "") << "\n";
  return out.str();
}

class WriterTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    btr_reset();
    if (!fixture_exists(std::string(ORVIK_BTR_FIXTURES) + "/MBBSEMU.DAT")) GTEST_SKIP() << "no real files";
  }
  void TearDown() override {
    btr_reset();
    ScratchDir::TearDown();
  }
};

TEST_F(WriterTest, RebuildsARealFilePageForPage) {
  std::string real_path = std::string(ORVIK_BTR_FIXTURES) + "/MBBSEMU.DAT";
  WriterFile w;
  w.page_size = 512;
  w.record_len = 74;
  w.keys = {{{{2, 32, kTypeZString}}, kKeyDup},
            {{{34, 4, kTypeInteger}}, kKeyModifiable},
            {{{38, 32, kTypeZString}}, kKeyDup | kKeyModifiable},
            {{{70, 4, kTypeAutoInc}}, 0}};
  for (const std::string& r : records_by_key(real_path, 3)) w.records.push_back({r, ""});
  ASSERT_EQ(w.records.size(), 4u);
  std::string mine = btr_write(w);
  std::string real = slurp(real_path);
  ASSERT_EQ(mine.size(), real.size());
  // Usage counts say how often a page was written; 0x2A is a field whose
  // meaning the reader does not need.  Everything else is the same.
  for (size_t p = 0; p < real.size(); p += 512) {
    for (size_t i : {p + 4, p + 5}) {
      uint8_t keep = p == 0 ? 0 : (i == p + 5 ? 0x80 : 0);
      mine[i] = char(mine[i] & keep), real[i] = char(real[i] & keep);
    }
  }
  mine[0x2A] = real[0x2A] = 0;
  for (size_t i = 0; i < real.size(); i++) ASSERT_EQ(uint8_t(mine[i]), uint8_t(real[i])) << "offset 0x" << std::hex << i;
}

TEST_F(WriterTest, ABigVariableFileHasTheRealOnesStructure) {
  std::string real_path = std::string(ORVIK_BTR_FIXTURES) + "/VARIABLE.DAT";
  WriterFile w;
  w.page_size = 512;
  w.record_len = 8;
  w.variable = true;
  w.keys = {{{{4, 2, kTypeInteger}}, kKeyDup}, {{{6, 2, kTypeInteger}}, 0}};
  std::vector<std::string> real_records = records_by_key(real_path, 1);
  ASSERT_EQ(real_records.size(), 1024u);
  for (const std::string& r : real_records) w.records.push_back({r.substr(0, 8), r.substr(8)});
  btr_write_file("MINE.DAT", w);
  EXPECT_EQ(structure(slurp("MINE.DAT")), structure(slurp(real_path)));
  for (int k = 0; k < 2; k++) EXPECT_EQ(records_by_key("MINE.DAT", k), records_by_key(real_path, k)) << "key " << k;
}

TEST_F(WriterTest, KeysOfEveryKindReadBackInTheirOrder) {
  // 2048-byte pages (the earlier product's), a descending key, a key that
  // ignores case, a key of two segments, and enough records for an index
  // of two levels.
  WriterFile w;
  w.record_len = 24;
  w.keys = {{{{0, 4, kTypeInteger, kKeyDescending}}, 0},
            {{{4, 8, kTypeString, kKeyNoCase}}, kKeyDup},
            {{{12, 2, kTypeUnsigned}, {4, 8, kTypeString}}, kKeyDup}};
  const char* words[] = {"apple", "Banana", "APPLE", "cherry", "banana"};
  for (int i = 0; i < 400; i++) {
    std::string r(24, '\0');
    for (int b = 0; b < 4; b++) r[size_t(b)] = char(uint32_t(i * 7 - 1000) >> (8 * b));
    std::string word = words[i % 5];
    r.replace(4, word.size(), word);
    r[12] = char(i % 3);
    w.records.push_back({r, ""});
  }
  btr_write_file("KINDS.DAT", w);
  auto ints = [](const std::vector<std::string>& recs) {
    std::vector<int> v;
    for (const std::string& r : recs) v.push_back(int32_t(u8(r)[0] | u8(r)[1] << 8 | u8(r)[2] << 16 | uint32_t(u8(r)[3]) << 24));
    return v;
  };
  std::vector<int> down = ints(records_by_key("KINDS.DAT", 0));
  ASSERT_EQ(down.size(), 400u) << records_by_key("KINDS.DAT", 0)[0];
  for (size_t i = 1; i < down.size(); i++) ASSERT_GT(down[i - 1], down[i]);
  // Any case: APPLE and apple are one value, their records in insertion order.
  std::vector<std::string> by_word = records_by_key("KINDS.DAT", 1);
  ASSERT_EQ(by_word.size(), 400u);
  EXPECT_EQ(std::string(by_word[0].c_str() + 4), "apple");
  EXPECT_EQ(std::string(by_word[1].c_str() + 4), "APPLE");
  EXPECT_EQ(std::string(by_word[160].c_str() + 4), "Banana");
  EXPECT_EQ(std::string(by_word[399].c_str() + 4), "cherry");
  std::vector<std::string> by_two = records_by_key("KINDS.DAT", 2);
  ASSERT_EQ(by_two.size(), 400u);
  for (size_t i = 1; i < by_two.size(); i++) ASSERT_LE(u8(by_two[i - 1])[12], u8(by_two[i])[12]);
  EXPECT_EQ(std::string(by_two[0].c_str() + 4), "APPLE");   // case counts in this one
}

}  // namespace
