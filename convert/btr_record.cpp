// convert/btr_record.cpp -- a record's bytes (the fixed part in its slot,
// the variable part in its chain of fragments) and the order of key values.
#include <cctype>
#include <cstring>

#include "convert/btr.h"
#include "convert/btr_file.h"
#include "convert/btr_format.h"

using namespace btrfmt;

namespace {

constexpr size_t kMaxVariable = 65535;   // a record is at most 64 KiB long

// One fragment, checked: its bytes [*from, *to) within the page, and
// whether it begins with a pointer to the next one.
bool fragment(const BtrFile& f, uint32_t page, unsigned number, unsigned* from, unsigned* to, bool* linked) {
  if (page == 0 || page >= f.pages) return false;
  const uint8_t* p = f.bytes.data() + size_t(page) * f.page_size;
  if (get4(p + kPageNumber) != page || (get2(p + kPageUsage) & kDataPageBit)) return false;
  unsigned count = get2(p + kVarCount);
  if (number >= count || kVarData + 2u * (count + 1) > f.page_size) return false;
  unsigned table = f.page_size - 2 * (count + 1);
  auto offset = [&](unsigned i) { return unsigned(get2(p + f.page_size - 2 - 2 * i)); };
  unsigned start = offset(number) & ~unsigned(kFragLinked);
  if (start < unsigned(kVarData) || start >= table) return false;
  // It ends where the next fragment up (or the free space) begins.
  unsigned end = table + 1;
  for (unsigned i = 0; i <= count; i++) {
    unsigned o = offset(i) & ~unsigned(kFragLinked);
    if (o > start && o < end) end = o;
  }
  if (end > table) return false;
  *linked = offset(number) & kFragLinked;
  if (*linked && end - start < 4) return false;
  *from = start;
  *to = end;
  return true;
}

int compare_unsigned(const uint8_t* a, const uint8_t* b, unsigned len) {
  for (unsigned i = len; i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

int compare_bytes(const uint8_t* a, unsigned alen, const uint8_t* b, unsigned blen, bool nocase) {
  for (unsigned i = 0; i < alen && i < blen; i++) {
    int x = nocase ? toupper(a[i]) : a[i];
    int y = nocase ? toupper(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return alen == blen ? 0 : (alen < blen ? -1 : 1);
}

int compare_segment(const BtrSegment& s, const uint8_t* a, const uint8_t* b) {
  bool nocase = s.flags & kKeyNoCase;
  switch (s.type) {
    case kTypeInteger:
    case kTypeAutoInc: {
      bool an = a[s.length - 1] & 0x80, bn = b[s.length - 1] & 0x80;
      if (an != bn) return an ? -1 : 1;
      return compare_unsigned(a, b, s.length);
    }
    case kTypeUnsigned:
    case kTypeLogical:
      return compare_unsigned(a, b, s.length);
    case kTypeZString:
      return compare_bytes(a, unsigned(strnlen(reinterpret_cast<const char*>(a), s.length)), b,
                           unsigned(strnlen(reinterpret_cast<const char*>(b), s.length)), nocase);
    case kTypeLString: {
      unsigned al = a[0] < s.length ? a[0] : s.length - 1u, bl = b[0] < s.length ? b[0] : s.length - 1u;
      return compare_bytes(a + 1, al, b + 1, bl, nocase);
    }
    default:
      return compare_bytes(a, s.length, b, s.length, nocase);
  }
}

}  // namespace

bool btr_type_known(uint8_t type, uint16_t length) {
  switch (type) {
    case kTypeInteger:
    case kTypeUnsigned:
      return length == 1 || length == 2 || length == 4 || length == 8;
    case kTypeAutoInc:
      return length == 2 || length == 4;
    case kTypeLogical:
      return length == 1 || length == 2;
    case kTypeLString:
      return length >= 2;
    case kTypeString:
    case kTypeZString:
      return true;
    default:
      return false;
  }
}

int btr_key_compare(const BtrKey& k, const uint8_t* a, const uint8_t* b) {
  unsigned at = 0;
  for (const BtrSegment& s : k.segments) {
    int c = compare_segment(s, a + at, b + at);
    if (c != 0) return (s.flags & kKeyDescending) ? -c : c;
    at += s.length;
  }
  return 0;
}

int btr_record_read(const BtrFile& f, uint32_t pos, std::vector<uint8_t>& out) {
  const uint8_t* slot = f.bytes.data() + pos;
  out.assign(slot, slot + f.record_len);
  if (!f.variable) return kBtrOk;
  const uint8_t* link = slot + f.record_len;
  // A chain has at most one fragment per byte; one longer than a record can
  // be loops.
  for (size_t steps = 0; get4(link) != kNone; steps++) {
    uint32_t page = get_frag_page(link);
    unsigned from, to;
    bool linked;
    if (steps > kMaxVariable || !fragment(f, page, link[3], &from, &to, &linked))
      return btr_fail(kBtrIoError, f.name + ": damaged file (a variable-length part)");
    const uint8_t* p = f.bytes.data() + size_t(page) * f.page_size;
    unsigned data = linked ? from + 4 : from;
    if (out.size() - f.record_len + (to - data) > kMaxVariable)
      return btr_fail(kBtrIoError, f.name + ": damaged file (a variable-length part too long)");
    out.insert(out.end(), p + data, p + to);
    if (!linked) break;
    link = p + from;
  }
  return kBtrOk;
}
