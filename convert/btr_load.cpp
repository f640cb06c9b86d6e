// convert/btr_load.cpp -- opening a file: the file control record, the key
// descriptors, and a walk of every key's index that lists its records.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "convert/btr.h"
#include "convert/btr_file.h"
#include "convert/btr_format.h"

using namespace btrfmt;

namespace {

constexpr uint32_t kMaxFileBytes = 64u << 20;   // far above any file the earlier product wrote
constexpr int kMaxKeys = 24;
constexpr int kMaxDepth = 32;

int damaged(const BtrFile& f, const char* what) {
  return btr_fail(kBtrIoError, f.name + ": damaged file (" + what + ")");
}

int refused(const BtrFile& f, const std::string& what) {
  return btr_fail(kBtrNotBtrieveFile, f.name + ": " + what);
}

int read_whole(BtrFile& f, const char* path) {
  FILE* in = fopen(path, "rb");
  if (!in) return btr_fail(kBtrFileNotFound, std::string(path) + ": file not found");
  struct stat st;
  if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileBytes) {
    fclose(in);
    return refused(f, "not a data file of the record manager");
  }
  f.bytes.resize(size_t(st.st_size));
  size_t got = f.bytes.empty() ? 0 : fread(f.bytes.data(), 1, f.bytes.size(), in);
  fclose(in);
  if (got != f.bytes.size()) return btr_fail(kBtrIoError, f.name + ": cannot be read");
  return kBtrOk;
}

// The page, checked: in the file, numbered as its pointer says, of the
// kind wanted.  nullptr when it is not.
const uint8_t* page_at(const BtrFile& f, uint32_t page, bool data) {
  if (page == 0 || page >= f.pages) return nullptr;
  const uint8_t* p = f.bytes.data() + size_t(page) * f.page_size;
  if (get4(p + kPageNumber) != page) return nullptr;
  if (bool(get2(p + kPageUsage) & kDataPageBit) != data) return nullptr;
  return p;
}

int load_header(BtrFile& f) {
  const uint8_t* h = f.bytes.data();
  if (f.bytes.size() >= 2 && h[0] == 'F' && h[1] == 'C')
    return refused(f, "a file of a later version of the record manager (6.x); only 5.x files are read");
  if (f.bytes.size() < 512) return refused(f, "too short to be a data file of the record manager");
  uint16_t version = get2(h + kFcrVersion);
  if (get4(h + kPageNumber) != 0 || (version >> 8 != 4 && version >> 8 != 5))
    return refused(f, "not a data file of the record manager's version 5.x");
  f.page_size = get2(h + kFcrPageSize);
  if (f.page_size < 512 || f.page_size > 4096 || f.page_size % 512 != 0) return damaged(f, "page size");
  f.pages = get4(h + kFcrPages);
  if (f.pages < 1 || uint64_t(f.pages) * f.page_size > f.bytes.size()) return damaged(f, "shorter than its pages");
  uint16_t flags = get2(h + kFcrFlags);
  if (flags & kFileCompress) return refused(f, "a compressed file, which this reader does not read");
  if (flags & kFileKeyOnly) return refused(f, "a key-only file, which this reader does not read");
  if (flags & ~(kFileVariable | kFileTruncate | kFilePrealloc | kFileThreshold))
    return refused(f, "file flags this reader does not know");
  f.variable = flags & kFileVariable;
  f.record_len = get2(h + kFcrRecordLen);
  f.slot_len = get2(h + kFcrSlotLen);
  f.record_count = get4(h + kFcrRecords);
  unsigned fixed = f.record_len + (f.variable ? 4u : 0u);
  if (f.record_len < 4 || f.slot_len < fixed || f.slot_len > f.page_size - kDataSlots)
    return damaged(f, "record length");
  return kBtrOk;
}

int load_keys(BtrFile& f) {
  const uint8_t* h = f.bytes.data();
  int count = get2(h + kFcrKeys);
  if (count < 1 || count > kMaxKeys) return refused(f, "a number of keys this reader does not read");
  unsigned at = kFcrKeySpecs;
  unsigned dup_end = f.record_len + (f.variable ? 4u : 0u);
  for (int k = 0; k < count; k++) {
    BtrKey key{};
    unsigned total = 0;
    for (;;) {
      if (at + kKeySpecLen > f.page_size) return damaged(f, "key descriptors");
      const uint8_t* s = h + at;
      at += kKeySpecLen;
      BtrSegment seg{get2(s + kKsFlags), get2(s + kKsPosition), get2(s + kKsLength), s[kKsType]};
      if (key.segments.empty()) {
        key.flags = seg.flags;
        key.root = get4(s + kKsRoot);
        key.key_len = get2(s + kKsKeyLen);
        key.entry_len = get2(s + kKsEntryLen);
        key.max_entries = get2(s + kKsMaxEntries);
        key.dup_links = get2(s + kKsDupLinks);
      }
      if (!(seg.flags & kKeyExtended)) seg.type = (seg.flags & kKeyBinary) ? kTypeUnsigned : kTypeString;
      if (seg.flags & kKeyAltCollate) return refused(f, "a key with an alternate collating sequence");
      if (!btr_type_known(seg.type, seg.length)) return refused(f, "a key type this reader does not compare");
      if (seg.length == 0 || seg.position + seg.length > f.record_len) return damaged(f, "key position");
      total += seg.length;
      key.segments.push_back(seg);
      if (!(seg.flags & kKeySegment)) break;
    }
    bool dup = key.flags & kKeyDup;
    if (total != key.key_len || total > kBtrKeyBufLen || key.entry_len != key.key_len + (dup ? 12u : 8u)) return damaged(f, "key length");
    if (key.max_entries < 1 || kIndexEntries + unsigned(key.max_entries) * key.entry_len > f.page_size)
      return damaged(f, "index entries per page");
    if (dup) {
      if (key.dup_links < dup_end || key.dup_links + 8u > f.slot_len) return damaged(f, "duplicate links");
    }
    f.keys.push_back(std::move(key));
  }
  return kBtrOk;
}

// Lists one key's records by walking its index from the root: for every
// entry, the keys below it, the entry (with its duplicate chain), and at
// the end of the page the keys above its last entry.
struct Walk {
  BtrFile& f;
  BtrKey& key;
  std::set<uint32_t> seen;

  int add(uint32_t pos, const uint8_t* value) {
    if (key.records.size() >= f.record_count) return damaged(f, "more index entries than records");
    if (!btr_slot_ok(f, pos)) return damaged(f, "a record pointer");
    // The record must hold the key its entry says (in the key's terms: a
    // key that ignores case holds its first record's spelling).
    const uint8_t* slot = f.bytes.data() + pos;
    uint8_t own[kBtrKeyBufLen];
    unsigned at = 0;
    for (const BtrSegment& s : key.segments) {
      memcpy(own + at, slot + s.position, s.length);
      at += s.length;
    }
    if (btr_key_compare(key, own, value) != 0) return damaged(f, "a key that is not its record's");
    if (!key.records.empty() &&
        btr_key_compare(key, key.values.data() + key.values.size() - key.key_len, value) > 0)
      return damaged(f, "keys out of order");
    key.records.push_back(pos);
    key.values.insert(key.values.end(), value, value + key.key_len);
    return kBtrOk;
  }

  int entry(const uint8_t* e) {
    const uint8_t* value = e + 4;
    uint32_t first = get4(value + key.key_len);
    if (!(key.flags & kKeyDup)) return add(first, value);
    uint32_t last = get4(value + key.key_len + 4);
    uint32_t prev = kNone;
    uint32_t pos = first;
    for (;;) {
      if (int st = add(pos, value)) return st;
      const uint8_t* links = f.bytes.data() + pos + key.dup_links;
      if (get4(links) != prev) return damaged(f, "a duplicate chain");
      uint32_t next = get4(links + 4);
      if (next == kNone) break;
      prev = pos;
      pos = next;
    }
    if (pos != last) return damaged(f, "a duplicate chain's end");
    return kBtrOk;
  }

  int page(uint32_t number, int depth) {
    if (number == kNone) return kBtrOk;
    if (depth > kMaxDepth || !seen.insert(number).second) return damaged(f, "an index that loops");
    const uint8_t* p = page_at(f, number, false);
    if (!p) return damaged(f, "an index page pointer");
    unsigned count = get2(p + kIndexCount);
    if (count > key.max_entries || kIndexEntries + count * key.entry_len > f.page_size)
      return damaged(f, "an index page's entry count");
    for (unsigned i = 0; i < count; i++) {
      const uint8_t* e = p + kIndexEntries + i * key.entry_len;
      if (int st = page(get4(e), depth + 1)) return st;
      if (int st = entry(e)) return st;
    }
    return page(get4(p + kIndexRight), depth + 1);
  }
};

}  // namespace

bool btr_slot_ok(const BtrFile& f, uint32_t pos) {
  uint32_t number = pos / f.page_size;
  uint32_t off = pos % f.page_size;
  if (!page_at(f, number, true)) return false;
  return off >= unsigned(kDataSlots) && (off - kDataSlots) % f.slot_len == 0 && off + f.slot_len <= f.page_size;
}

int btr_file_load(BtrFile& f, const char* path) {
  f.name = path;
  if (int st = read_whole(f, path)) return st;
  if (int st = load_header(f)) return st;
  if (int st = load_keys(f)) return st;
  for (BtrKey& key : f.keys) {
    Walk walk{f, key, {}};
    if (int st = walk.page(key.root, 0)) return st;
  }
  return kBtrOk;
}
