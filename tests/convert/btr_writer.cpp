// tests/convert/btr_writer.cpp
#include "tests/convert/btr_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "convert/btr_file.h"
#include "convert/btr_format.h"

using namespace btrfmt;

namespace {

using Page = std::vector<uint8_t>;

struct Entry {
  std::string value;
  uint32_t first, last;
};

struct Build {
  const WriterFile& file;
  std::vector<Page> pages;
  uint16_t slot_len = 0;
  std::vector<uint32_t> positions;   // of each record

  uint32_t new_page(uint16_t usage) {
    pages.emplace_back(file.page_size, 0);
    uint32_t n = uint32_t(pages.size() - 1);
    put4(pages.back().data() + kPageNumber, n);
    put2(pages.back().data() + kPageUsage, usage);
    return n;
  }
};

std::string key_value(const WriterKey& k, const WriterRecord& r) {
  std::string v;
  for (const WriterSegment& s : k.segments) v += r.fixed.substr(s.position, s.length);
  return v;
}

// The reader's idea of the key, to sort by.
BtrKey reader_key(const WriterKey& k) {
  BtrKey key{};
  for (const WriterSegment& s : k.segments) {
    key.segments.push_back({uint16_t(k.flags | s.flags), s.position, s.length, s.type});
    key.key_len = uint16_t(key.key_len + s.length);
  }
  return key;
}

// The capacity of an index subtree of h levels.
size_t capacity(size_t max, int h) { return h == 1 ? max : max + (max + 1) * capacity(max, h - 1); }

// One index subtree over entries [from, to): its root page.
uint32_t index_node(Build& b, const std::vector<Entry>& e, size_t from, size_t to, int h, size_t max,
                    unsigned entry_len, bool dup) {
  uint32_t page = b.new_page(1);
  size_t n = to - from;
  std::vector<std::pair<size_t, uint32_t>> parts;   // (entry index, its left child)
  uint32_t right = kNone;
  if (h == 1) {
    for (size_t i = from; i < to; i++) parts.push_back({i, kNone});
  } else {
    size_t sub = capacity(max, h - 1);
    size_t m = 1;
    while (m - 1 + m * sub < n) m++;
    size_t rest = n - (m - 1);
    size_t at = from;
    for (size_t c = 0; c < m; c++) {
      size_t take = rest / m + (c < rest % m ? 1 : 0);
      uint32_t child = index_node(b, e, at, at + take, h - 1, max, entry_len, dup);
      at += take;
      if (c + 1 < m) parts.push_back({at++, child});
      else right = child;
    }
  }
  uint8_t* p = b.pages[page].data();
  put2(p + kIndexCount, uint16_t(parts.size()));
  put4(p + kIndexRight, right);
  for (size_t i = 0; i < parts.size(); i++) {
    uint8_t* out = p + kIndexEntries + i * entry_len;
    const Entry& en = e[parts[i].first];
    put4(out, parts[i].second);
    memcpy(out + 4, en.value.data(), en.value.size());
    put4(out + 4 + en.value.size(), en.first);
    if (dup) put4(out + 8 + en.value.size(), en.last);
  }
  return page;
}

// Variable-length parts: the current page fills up, then a new one begins.
struct VarPages {
  Build& b;
  uint32_t page = kNone;
  unsigned used = kVarData;
  unsigned count = 0;

  unsigned room() const {
    if (page == kNone || count >= 255) return 0;
    unsigned table = 2 * (count + 2);
    return b.file.page_size - table > used ? b.file.page_size - table - used : 0;
  }
  void open_page() {
    page = b.new_page(1);
    put4(b.pages[page].data() + 6, kNone);
    used = kVarData;
    count = 0;
  }
  // Adds a fragment, returns its number; `link` is written in front of it.
  uint8_t add(const std::string& bytes, const uint8_t* link) {
    uint8_t* p = b.pages[page].data();
    unsigned at = used;
    if (link) {
      memcpy(p + at, link, 4);
      at += 4;
    }
    memcpy(p + at, bytes.data(), bytes.size());
    put2(p + b.file.page_size - 2 - 2 * count, uint16_t(used | (link ? kFragLinked : 0)));
    used = at + unsigned(bytes.size());
    count++;
    put2(p + kVarCount, uint16_t(count));
    put2(p + b.file.page_size - 2 - 2 * count, uint16_t(used));
    return uint8_t(count - 1);
  }
  // Stores a part; its first fragment goes into `pointer`.
  void store(const std::string& part, uint8_t* pointer) {
    if (part.empty()) {
      put4(pointer, kNone);
      return;
    }
    // The pieces are laid out front to back, their links filled in after.
    std::vector<std::pair<uint32_t, uint8_t>> where;   // page, fragment
    size_t at = 0;
    while (at < part.size()) {
      if (room() < 6) open_page();
      unsigned space = room();
      size_t left = part.size() - at;
      bool last = left <= space;
      size_t take = last ? left : space - 4;
      static const uint8_t placeholder[4] = {0xFF, 0xFF, 0xFF, 0xFF};
      uint8_t f = add(part.substr(at, take), last ? nullptr : placeholder);
      where.push_back({page, f});
      at += take;
    }
    for (size_t i = 0; i + 1 < where.size(); i++) {
      uint8_t* p = b.pages[where[i].first].data();
      unsigned off = get2(p + b.file.page_size - 2 - 2 * where[i].second) & ~unsigned(kFragLinked);
      put_frag(p + off, where[i + 1].first, where[i + 1].second);
    }
    put_frag(pointer, where[0].first, where[0].second);
  }
};

}  // namespace

std::string btr_write(const WriterFile& file) {
  Build b{file, {}, 0, {}};
  b.pages.emplace_back(file.page_size, 0);   // the file control record
  unsigned dup_keys = 0;
  for (const WriterKey& k : file.keys) dup_keys += (k.flags & kKeyDup) ? 1 : 0;
  b.slot_len = uint16_t(file.record_len + (file.variable ? 4 : 0) + 8 * dup_keys);
  unsigned per_page = (file.page_size - kDataSlots) / b.slot_len;
  size_t data_pages = (file.records.size() + per_page - 1) / per_page;
  if (data_pages == 0) data_pages = 1;

  std::vector<size_t> max_entries(file.keys.size());
  for (size_t k = 0; k < file.keys.size(); k++) {
    unsigned key_len = 0;
    for (const WriterSegment& s : file.keys[k].segments) key_len += s.length;
    max_entries[k] = (file.page_size - kIndexEntries) / (key_len + ((file.keys[k].flags & kKeyDup) ? 12 : 8));
  }
  // Where each duplicate key keeps its links in the slot.
  unsigned links = file.record_len + (file.variable ? 4u : 0u);
  std::vector<unsigned> link_at(file.keys.size(), 0);
  for (size_t k = 0; k < file.keys.size(); k++) {
    if (!(file.keys[k].flags & kKeyDup)) continue;
    link_at[k] = links;
    links += 8;
  }
  // The indexes come first, so the records' positions depend on how many
  // index pages there are: they are built once into a scratch copy to
  // count them, then for real.
  auto build_indexes = [&](Build& into, const std::vector<uint32_t>& pos) {
    for (size_t k = 0; k < file.keys.size(); k++) {
      const WriterKey& wk = file.keys[k];
      bool dup = wk.flags & kKeyDup;
      BtrKey rk = reader_key(wk);
      std::vector<size_t> order(file.records.size());
      for (size_t i = 0; i < order.size(); i++) order[i] = i;
      std::vector<std::string> values;
      for (const WriterRecord& r : file.records) values.push_back(key_value(wk, r));
      auto cmp = [&](size_t x, size_t y) {
        return btr_key_compare(rk, reinterpret_cast<const uint8_t*>(values[x].data()),
                               reinterpret_cast<const uint8_t*>(values[y].data()));
      };
      std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return cmp(x, y) < 0; });
      std::vector<Entry> e;
      for (size_t i = 0; i < order.size(); i++) {
        uint32_t p = pos.empty() ? 0 : pos[order[i]];
        if (dup && !e.empty() && cmp(order[i - 1], order[i]) == 0) {
          e.back().last = p;
        } else {
          e.push_back({values[order[i]], p, p});
        }
      }
      unsigned entry_len = rk.key_len + (dup ? 12u : 8u);
      uint32_t root = kNone;
      if (!e.empty()) {
        int h = 1;
        while (capacity(max_entries[k], h) < e.size()) h++;
        root = index_node(into, e, 0, e.size(), h, max_entries[k], entry_len, dup);
      }
      uint8_t* fcr = into.pages[0].data();
      unsigned at = kFcrKeySpecs;
      for (size_t j = 0; j < k; j++) at += unsigned(file.keys[j].segments.size()) * kKeySpecLen;
      for (size_t s = 0; s < wk.segments.size(); s++) {
        uint8_t* d = fcr + at + s * kKeySpecLen;
        const WriterSegment& seg = wk.segments[s];
        uint16_t flags = uint16_t(wk.flags | seg.flags | kKeyExtended |
                                  (s + 1 < wk.segments.size() ? kKeySegment : 0));
        put4(d + kKsRoot, root);
        put4(d + kKsDistinct, uint32_t(e.size()));
        put2(d + kKsFlags, flags);
        put2(d + kKsKeyLen, rk.key_len);
        put2(d + kKsEntryLen, uint16_t(entry_len));
        put2(d + kKsMaxEntries, uint16_t(max_entries[k]));
        put2(d + kKsMinEntries, uint16_t(max_entries[k] / 2));
        put2(d + kKsDupLinks, uint16_t(link_at[k]));
        put2(d + kKsPosition, seg.position);
        put2(d + kKsLength, seg.length);
        d[kKsType] = seg.type;
      }
    }
  };
  uint32_t first_data;
  {
    Build scratch{file, {}, 0, {}};
    scratch.pages.emplace_back(file.page_size, 0);
    build_indexes(scratch, {});
    first_data = uint32_t(scratch.pages.size());
  }
  for (size_t i = 0; i < file.records.size(); i++)
    b.positions.push_back(uint32_t((first_data + i / per_page) * file.page_size + kDataSlots + (i % per_page) * b.slot_len));
  build_indexes(b, b.positions);
  // Data pages.
  for (size_t d = 0; d < data_pages; d++) b.new_page(kDataPageBit | 1);
  VarPages var{b};
  for (size_t i = 0; i < file.records.size(); i++) {
    uint8_t* slot = b.pages[b.positions[i] / file.page_size].data() + b.positions[i] % file.page_size;
    std::string fixed = file.records[i].fixed;
    fixed.resize(file.record_len, '\0');
    memcpy(slot, fixed.data(), fixed.size());
    if (file.variable) var.store(file.records[i].variable, slot + file.record_len);
  }
  // Duplicate chains, in insertion order.
  for (size_t k = 0; k < file.keys.size(); k++) {
    if (!link_at[k]) continue;
    BtrKey rk = reader_key(file.keys[k]);
    std::vector<std::string> values;
    for (const WriterRecord& r : file.records) values.push_back(key_value(file.keys[k], r));
    for (size_t i = 0; i < file.records.size(); i++) {
      uint32_t prev = kNone, next = kNone;
      for (size_t j = i; j-- > 0;)
        if (btr_key_compare(rk, reinterpret_cast<const uint8_t*>(values[j].data()),
                            reinterpret_cast<const uint8_t*>(values[i].data())) == 0) {
          prev = b.positions[j];
          break;
        }
      for (size_t j = i + 1; j < file.records.size(); j++)
        if (btr_key_compare(rk, reinterpret_cast<const uint8_t*>(values[j].data()),
                            reinterpret_cast<const uint8_t*>(values[i].data())) == 0) {
          next = b.positions[j];
          break;
        }
      uint8_t* slot = b.pages[b.positions[i] / file.page_size].data() + b.positions[i] % file.page_size;
      put4(slot + link_at[k], prev);
      put4(slot + link_at[k] + 4, next);
    }
  }
  // The file control record.
  uint8_t* h = b.pages[0].data();
  put2(h + kFcrUsage, 1);
  put2(h + kFcrVersion, 0x0400);
  put2(h + kFcrPageSize, file.page_size);
  put4(h + kFcrFreePage, kNone);
  put4(h + kFcrDeleted, kNone);
  put2(h + kFcrKeys, uint16_t(file.keys.size()));
  put2(h + kFcrRecordLen, file.record_len);
  put2(h + kFcrSlotLen, b.slot_len);
  put4(h + kFcrRecords, uint32_t(file.records.size()));
  put4(h + kFcrDataPage, uint32_t(first_data + data_pages - 1));
  put4(h + kFcrFreeSlots, uint32_t(data_pages * per_page - file.records.size()));
  put4(h + kFcrPages, uint32_t(b.pages.size()));
  uint16_t flags = file.extra_flags;
  if (file.variable) {
    h[kFcrVarMark] = 0xFF;
    if (var.page != kNone) {
      h[kFcrVarPage] = uint8_t(var.page >> 16);
      put2(h + kFcrVarPage + 1, uint16_t(var.page));
    }
    flags |= kFileVariable;
    put2(h + kFcrThreshold, uint16_t(file.page_size / 20));
  }
  put2(h + kFcrFlags, flags);
  std::string out;
  for (const Page& p : b.pages) out.append(reinterpret_cast<const char*>(p.data()), p.size());
  return out;
}

void btr_write_file(const std::string& name, const WriterFile& file) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  std::string bytes = btr_write(file);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}
