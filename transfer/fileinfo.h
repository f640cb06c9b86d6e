// transfer/fileinfo.h -- what the transfers say about a file: the YMODEM
// file header (also the ZMODEM file information), the plain-XMODEM block 0,
// DOS dates, and the reduction of a received name to a safe local name.
//
// YMODEM header, 128 bytes, ASCII, unused bytes 0:
//   name (no path, lower case) NUL
//   length in decimal, " " mtime in octal, " 0 0" (mode, serial number)
//   [" " files remaining [" " bytes remaining]] NUL
// The time is the file's local date and time counted as seconds since 1970.
//
// Plain XMODEM block 0 (read only):
//   offset size meaning
//   0      4    file length, little-endian
//   4      2    DOS time word
//   6      2    DOS date word
//   8      16   file name, padded with blanks
//   25     ..   name of the sending program, NUL-terminated
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr int kFileNameMax = 13;   // an 8.3 name and its NUL

struct FileInfo {
  char name[kFileNameMax];   // safe local name (see fileinfo_safe_name); "" when absent
  uint32_t length;           // 0 when absent
  uint32_t mtime;            // seconds since 1970 in local time; 0 when absent
  uint16_t files_left;       // batch totals (YMODEM header only)
  uint32_t bytes_left;
  char program[32];          // sending program (plain block 0 only)
};

// Builds the YMODEM header into out[128]; returns the bytes used (both NULs).
size_t fileinfo_build(uint8_t out[128], const char* path, uint32_t length, uint32_t mtime,
                      uint16_t files_left, uint32_t bytes_left);
// Parses a YMODEM header of n bytes; any field may be missing.
void fileinfo_parse(const uint8_t* data, size_t n, FileInfo* info);
// Reads the plain XMODEM block 0.
void fileinfo_parse_plain(const uint8_t data[128], FileInfo* info);

// Reduces a name received from the remote to a base name that is safe to
// create in the download directory: the part after the last '/', '\' or
// ':' (of the whole name, however long), control characters dropped, dots
// in front dropped (no received file is hidden), cut to 8.3.  A name with
// nothing usable left ("", ".", "..", "dir/") becomes kNoName, which the
// receive then never reuses: see transfer/received.h.
constexpr const char* kNoName = "noname";
void fileinfo_safe_name(const char* raw, char out[kFileNameMax]);

// DOS date and time words <-> seconds since 1970 (local time, no zone).
uint32_t fileinfo_dos_to_secs(uint16_t date, uint16_t time);
void fileinfo_secs_to_dos(uint32_t secs, uint16_t* date, uint16_t* time);
// A file's modification time as the header carries it, and back.
uint32_t fileinfo_stamp(time_t mtime);
time_t fileinfo_unstamp(uint32_t secs);
