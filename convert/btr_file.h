// convert/btr_file.h -- the reader's own view of one open file (private to
// the btr_ modules).
//
// A file is read whole when it is opened, checked page by page as its key
// indexes are walked, and kept as bytes; every key's records are listed in
// key order then, so that the gets are steps along a list.  Every offset
// taken from the file is checked against the file's size and the page size
// before it is used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BtrSegment {
  uint16_t flags;
  uint16_t position;   // in the record, from 0
  uint16_t length;
  uint8_t type;        // extended type (a plain key: string, or unsigned when binary)
};

struct BtrKey {
  std::vector<BtrSegment> segments;
  uint16_t flags;        // the first segment's
  uint16_t key_len;
  uint16_t entry_len;
  uint16_t max_entries;
  uint16_t dup_links;    // offset of the duplicate links in the slot
  uint32_t root;
  std::vector<uint32_t> records;   // positions, in key order
  std::vector<uint8_t> values;     // their keys, key_len bytes each
};

struct BtrFile {
  std::string name;
  std::vector<uint8_t> bytes;
  uint32_t page_size;
  uint32_t pages;
  uint16_t record_len;
  uint16_t slot_len;
  uint32_t record_count;
  bool variable;
  std::vector<BtrKey> keys;
  // Currency: the current record, and where it stands in the current key.
  uint32_t current = 0xFFFFFFFFu;
  int current_key = -1;
  long current_index = -1;   // index in that key's list, -1 none
};

// Reads and checks the file: kBtrOk, or a status with btr_fail's reason.
int btr_file_load(BtrFile& f, const char* path);
// Whether pos is the slot of a record on a data page.
bool btr_slot_ok(const BtrFile& f, uint32_t pos);
// The record at a checked slot: its fixed part, then its variable part.
int btr_record_read(const BtrFile& f, uint32_t pos, std::vector<uint8_t>& out);
// Compares two values of key k in the key's order (descending segments
// reversed): <0, 0, >0.
int btr_key_compare(const BtrKey& k, const uint8_t* a, const uint8_t* b);
// Whether the reader can compare a segment of this type and length.
bool btr_type_known(uint8_t type, uint16_t length);

// Records the reason of a refusal and returns the status.
int btr_fail(int status, const std::string& reason);
