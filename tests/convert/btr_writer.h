// tests/convert/btr_writer.h -- a writer of the record manager's 5.x data
// files, for tests only: it builds the earlier product's files, and small
// files with what the real fixtures lack (2048-byte pages, descending and
// case-insensitive keys, segments, damage).  The layout is the one
// convert/btr_format.h describes; the pages come in this order: the file
// control record, each key's index (root first), the data pages, then the
// pages of variable-length parts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WriterSegment {
  uint16_t position;   // in the record, from 0
  uint16_t length;
  uint8_t type;        // extended type
  uint16_t flags = 0;  // beyond the key's own: descending, case-insensitive
};

struct WriterKey {
  std::vector<WriterSegment> segments;
  uint16_t flags;      // duplicates, modifiable ... (the segment and extended bits are added)
};

struct WriterRecord {
  std::string fixed;      // the record length's worth (padded with NULs)
  std::string variable;   // the variable-length part, if any
};

struct WriterFile {
  uint16_t page_size = 2048;
  uint16_t record_len;
  bool variable = false;
  uint16_t extra_flags = 0;   // more file flags (compression, ...)
  std::vector<WriterKey> keys;
  std::vector<WriterRecord> records;   // in the order they were inserted
};

// The file's bytes.
std::string btr_write(const WriterFile& file);
// Writes them to `name`.
void btr_write_file(const std::string& name, const WriterFile& file);
