// transfer/fileinfo.cpp
#include "transfer/fileinfo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSecs1980 = 315532800u;   // 1980-01-01 00:00 counted from 1970
constexpr uint16_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap(int year) { return year % 4 == 0; }   // every fourth year from 1980 (to 2099)

const uint8_t* skip_blanks(const uint8_t* p, const uint8_t* end) {
  while (p < end && *p == ' ') p++;
  return p;
}

// Reads digits of the given base; returns the position after them.
const uint8_t* read_number(const uint8_t* p, const uint8_t* end, unsigned base, uint32_t* v) {
  uint32_t x = 0;
  p = skip_blanks(p, end);
  while (p < end && *p >= '0' && *p < '0' + int(base)) x = x * base + uint32_t(*p++ - '0');
  *v = x;
  return p;
}

// The base name of the n bytes at raw, made safe: see fileinfo_safe_name.
void safe_name(const char* raw, size_t len, char out[kFileNameMax]) {
  const char* base = raw;
  const char* stop = raw + len;
  for (const char* p = raw; p < stop; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  size_t n = 0, part = 0;
  bool in_ext = false;
  for (const char* p = base; p < stop; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) continue;
    if (c == '.') {
      if (in_ext || n == 0) continue;   // one dot only, and none in front
      in_ext = true;
      part = 0;
      out[n++] = '.';
      continue;
    }
    if (part == (in_ext ? 3u : 8u)) continue;   // beyond 8 or 3: skipped
    out[n++] = char(c);
    part++;
  }
  if (n > 0 && out[n - 1] == '.') n--;   // "name." is "name"
  out[n] = 0;
  if (n == 0) snprintf(out, kFileNameMax, "%s", kNoName);
}

}  // namespace

size_t fileinfo_build(uint8_t out[128], const char* path, uint32_t length, uint32_t mtime,
                      uint16_t files_left, uint32_t bytes_left) {
  memset(out, 0, 128);
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  size_t n = 0;
  for (; base[n] && n < 100; n++) {
    char c = base[n];
    out[n] = uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  n++;   // the name's NUL
  char text[64];
  int k = snprintf(text, sizeof text, "%lu %lo 0 0", (unsigned long)length, (unsigned long)mtime);
  if (files_left != 0) {
    k += snprintf(text + k, sizeof text - size_t(k), " %u", unsigned(files_left));
    if (bytes_left != 0)
      k += snprintf(text + k, sizeof text - size_t(k), " %lu", (unsigned long)bytes_left);
  }
  if (n + size_t(k) + 1 > 128) k = int(127 - n);
  memcpy(out + n, text, size_t(k));
  return n + size_t(k) + 1;
}

void fileinfo_parse(const uint8_t* data, size_t n, FileInfo* info) {
  memset(info, 0, sizeof *info);
  const uint8_t* end = static_cast<const uint8_t*>(memchr(data, 0, n));
  if (!end) end = data + n;
  if (end == data) return;   // an empty name: the end of a batch
  safe_name(reinterpret_cast<const char*>(data), size_t(end - data), info->name);
  if (end == data + n) return;
  // The fields after the name end at the second NUL.
  const uint8_t* p = end + 1;
  const uint8_t* stop = static_cast<const uint8_t*>(memchr(p, 0, size_t(data + n - p)));
  if (!stop) stop = data + n;
  uint32_t v = 0;
  p = read_number(p, stop, 10, &info->length);
  p = read_number(p, stop, 8, &info->mtime);
  p = read_number(p, stop, 8, &v);   // mode
  p = read_number(p, stop, 8, &v);   // serial number
  p = read_number(p, stop, 10, &v);
  info->files_left = uint16_t(v);
  read_number(p, stop, 10, &info->bytes_left);
}

void fileinfo_parse_plain(const uint8_t data[128], FileInfo* info) {
  memset(info, 0, sizeof *info);
  info->length = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                 uint32_t(data[3]) << 24;
  uint16_t time = uint16_t(data[4] | data[5] << 8);
  uint16_t date = uint16_t(data[6] | data[7] << 8);
  if (date != 0) info->mtime = fileinfo_dos_to_secs(date, time);
  char raw[17];
  size_t k = 0;
  while (k < 16 && data[8 + k] != ' ' && data[8 + k] != 0) {
    raw[k] = char(data[8 + k]);
    k++;
  }
  raw[k] = 0;
  if (k > 0) fileinfo_safe_name(raw, info->name);
  size_t j = 0;
  for (; j < sizeof info->program - 1 && 25 + j < 128 && data[25 + j]; j++) {
    uint8_t c = data[25 + j];
    info->program[j] = (c < 0x20 || c == 0x7F) ? '?' : char(c);
  }
  info->program[j] = 0;
}

void fileinfo_safe_name(const char* raw, char out[kFileNameMax]) { safe_name(raw, strlen(raw), out); }

uint32_t fileinfo_dos_to_secs(uint16_t date, uint16_t time) {
  int year = 1980 + (date >> 9);
  int month = (date >> 5) & 15;
  int day = date & 31;
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  if (day < 1) day = 1;
  uint32_t days = 0;
  for (int y = 1980; y < year; y++) days += leap(y) ? 366 : 365;
  for (int m = 1; m < month; m++) days += kMonthDays[m - 1] + (m == 2 && leap(year) ? 1 : 0);
  days += uint32_t(day - 1);
  return days * 86400u + uint32_t(time >> 11) * 3600u + uint32_t((time >> 5) & 63) * 60u +
         uint32_t(time & 31) * 2u + kSecs1980;
}

void fileinfo_secs_to_dos(uint32_t secs, uint16_t* date, uint16_t* time) {
  if (secs < kSecs1980) secs = kSecs1980;
  secs -= kSecs1980;
  uint32_t days = secs / 86400u, rest = secs % 86400u;
  int year = 1980;
  while (days >= uint32_t(leap(year) ? 366 : 365)) days -= leap(year++) ? 366 : 365;
  int month = 1;
  for (;; month++) {
    uint32_t len = kMonthDays[month - 1] + (month == 2 && leap(year) ? 1 : 0);
    if (days < len) break;
    days -= len;
  }
  *date = uint16_t((year - 1980) << 9 | month << 5 | int(days + 1));
  *time = uint16_t(rest / 3600 << 11 | (rest / 60 % 60) << 5 | (rest % 60) / 2);
}

uint32_t fileinfo_stamp(time_t mtime) {
  struct tm tm;
  localtime_r(&mtime, &tm);
  if (tm.tm_year < 80) return kSecs1980;
  uint16_t date = uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  uint16_t time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return fileinfo_dos_to_secs(date, time);
}

time_t fileinfo_unstamp(uint32_t secs) {
  uint16_t date, time;
  fileinfo_secs_to_dos(secs, &date, &time);
  struct tm tm = {};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  tm.tm_isdst = -1;
  return mktime(&tm);
}
