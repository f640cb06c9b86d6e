// convert/btr_format.h -- the layout of the record manager's 5.x data files.
//
// A file is a sequence of pages of one size (a multiple of 512, up to 4096).
// 32-bit numbers are stored as two little-endian 16-bit words, the high word
// first ("word-swapped"); 16-bit numbers are little-endian.  Page 0 is the
// file control record:
//
//   offset  width  meaning
//   0x00    4      page number (0)
//   0x04    2      usage count of the file (raised on every change)
//   0x06    2      format version word: 0x04xx or 0x05xx (a later version's
//                  file begins with the letters "FC" instead)
//   0x08    2      page size
//   0x0C    4      first free page, -1 none
//   0x10    4      first deleted record slot, -1 none
//   0x14    2      number of keys (a key of several segments counts once)
//   0x16    2      record length (the fixed part)
//   0x18    2      slot length: the fixed part, a 4-byte pointer to the
//                  variable part (variable-length files), and 8 bytes of
//                  duplicate links for each key that allows duplicates
//   0x1A    4      number of records
//   0x1E    4      the data page that receives new records
//   0x22    4      free slots in that page
//   0x26    4      number of pages, this one included
//   0x38    1      0xFF in a variable-length file; 0x39: the variable page
//                  that receives new parts (3-byte page pointer, below)
//   0x106   2      file flags: 0x01 variable-length records, 0x02 blank
//                  truncation, 0x04 pre-allocation, 0x08 compression,
//                  0x10 key-only file, 0x40/0x80 free-space threshold
//   0x108   2      free-space threshold in bytes (variable-length files)
//   0x110   30*n   key segment descriptors, one per segment, keys in order
//
// A key segment descriptor (30 bytes):
//
//   +0   4   root page of the key's index (-1: no entries yet)
//   +4   4   number of distinct key values
//   +8   2   flags: 0x01 duplicates, 0x02 modifiable, 0x04 binary,
//            0x08 null key, 0x10 another segment follows, 0x20 alternate
//            collating sequence, 0x40 descending, 0x100 extended type,
//            0x200 manual key, 0x400 case-insensitive
//   +10  2   length of the whole key (all its segments)
//   +12  2   length of one index entry
//   +14  2   most entries an index page holds
//   +16  2   fewest entries a page other than the root holds
//   +18  2   duplicate keys: offset of this key's links in the slot
//   +20  2   position of the segment in the record (from 0)
//   +22  2   length of the segment
//   +28  1   extended type: 0 string, 1 integer, 7 logical, 10 length-first
//            string, 11 zero-terminated string, 14 unsigned binary,
//            15 auto-increment (others are refused)
//   +29  1   null value
//
// Every other page starts with its own page number (4 bytes) and a usage
// word whose top bit marks a data page:
//
//   data page:      +6: slots of the slot length, one after another.  A
//                   record's position is the file offset of its slot.
//   index page:     +6 number of entries (2), +8 the page of keys above the
//                   last entry (4, -1 in a leaf), +12 entries: the page of
//                   keys below this one (4), the key, then the record's
//                   position (4); a key with duplicates keeps the first and
//                   the last record of its chain (4 + 4), and each record
//                   links to the one before and after it (its 8 bytes of
//                   links: previous, next; -1 at the ends).
//   variable page:  +6 (4, -1), +10 number of fragments (2), +12 the
//                   fragments' bytes; at the end of the page, growing down,
//                   one 2-byte offset per fragment (fragment 0 last) and one
//                   more giving where the free space begins.  An offset with
//                   the top bit set is a fragment that begins with a pointer
//                   to the fragment that goes on with the part.
//
// A pointer to a fragment is 4 bytes: the page number's bits 16-23, its
// low 16 bits (little-endian), then the fragment number; 0xFFFFFFFF none.
#pragma once
#include <cstddef>
#include <cstdint>

namespace btrfmt {

constexpr int kFcrUsage = 0x04;
constexpr int kFcrVersion = 0x06;
constexpr int kFcrPageSize = 0x08;
constexpr int kFcrFreePage = 0x0C;
constexpr int kFcrDeleted = 0x10;
constexpr int kFcrKeys = 0x14;
constexpr int kFcrRecordLen = 0x16;
constexpr int kFcrSlotLen = 0x18;
constexpr int kFcrRecords = 0x1A;
constexpr int kFcrDataPage = 0x1E;
constexpr int kFcrFreeSlots = 0x22;
constexpr int kFcrPages = 0x26;
constexpr int kFcrVarMark = 0x38;
constexpr int kFcrVarPage = 0x39;
constexpr int kFcrFlags = 0x106;
constexpr int kFcrThreshold = 0x108;
constexpr int kFcrKeySpecs = 0x110;
constexpr int kKeySpecLen = 30;

constexpr int kKsRoot = 0;
constexpr int kKsDistinct = 4;
constexpr int kKsFlags = 8;
constexpr int kKsKeyLen = 10;
constexpr int kKsEntryLen = 12;
constexpr int kKsMaxEntries = 14;
constexpr int kKsMinEntries = 16;
constexpr int kKsDupLinks = 18;
constexpr int kKsPosition = 20;
constexpr int kKsLength = 22;
constexpr int kKsType = 28;
constexpr int kKsNull = 29;

constexpr int kPageNumber = 0;
constexpr int kPageUsage = 4;
constexpr uint16_t kDataPageBit = 0x8000;
constexpr int kDataSlots = 6;
constexpr int kIndexCount = 6;
constexpr int kIndexRight = 8;
constexpr int kIndexEntries = 12;
constexpr int kVarCount = 10;
constexpr int kVarData = 12;
constexpr uint16_t kFragLinked = 0x8000;

// File flags.
enum : uint16_t {
  kFileVariable = 0x01,
  kFileTruncate = 0x02,
  kFilePrealloc = 0x04,
  kFileCompress = 0x08,
  kFileKeyOnly = 0x10,
  kFileThreshold = 0xC0,
};

// Key flags.
enum : uint16_t {
  kKeyDup = 0x01,
  kKeyModifiable = 0x02,
  kKeyBinary = 0x04,
  kKeyNull = 0x08,
  kKeySegment = 0x10,
  kKeyAltCollate = 0x20,
  kKeyDescending = 0x40,
  kKeyExtended = 0x100,
  kKeyManual = 0x200,
  kKeyNoCase = 0x400,
};

// Extended key types the reader compares.
enum : uint8_t {
  kTypeString = 0,
  kTypeInteger = 1,
  kTypeLogical = 7,
  kTypeLString = 10,
  kTypeZString = 11,
  kTypeUnsigned = 14,
  kTypeAutoInc = 15,
};

constexpr uint32_t kNone = 0xFFFFFFFFu;

inline uint16_t get2(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t get4(const uint8_t* p) { return uint32_t(get2(p)) << 16 | get2(p + 2); }
inline uint32_t get_frag_page(const uint8_t* p) { return uint32_t(p[0]) << 16 | get2(p + 1); }

inline void put2(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put4(uint8_t* p, uint32_t v) {
  put2(p, uint16_t(v >> 16));
  put2(p + 2, uint16_t(v));
}
inline void put_frag(uint8_t* p, uint32_t page, uint8_t frag) {
  p[0] = uint8_t(page >> 16);
  put2(p + 1, uint16_t(page));
  p[3] = frag;
}

}  // namespace btrfmt
