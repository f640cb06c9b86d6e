// convert/cv_btr.cpp -- the converter's wrappers of the record-manager calls.
#include <cstring>

#include "convert/convert.h"
#include "convert/cv_files.h"

FILE* convert_out = stdout;

namespace {

int report(const char* what, int status, const CvFile& f) {
  fprintf(convert_out, "\n%s Error #%d on File: %s\n", what, status, f.name);
  if (*btr_reason()) fprintf(convert_out, "%s\n", btr_reason());
  return -1;
}

int call(CvFile& f, int op, void* data, uint16_t len, int key_number) {
  f.key_number = key_number;
  return btr_call(op, f.pos, data, &len, f.key, key_number);
}

}  // namespace

int cv_open(CvFile& f, const char* name, uint16_t record_len) {
  f.name = name;
  f.record_len = record_len;
  f.pos = BtrPosition{};
  memset(f.key, 0, sizeof f.key);
  const char* real = cv_find(name);
  snprintf(reinterpret_cast<char*>(f.key), sizeof f.key, "%s", real ? real : name);
  int st = call(f, kBtrOpen, f.data, record_len, 0);
  return st == kBtrOk ? 0 : report("Open", st, f);
}

int cv_check(CvFile& f, int op, int key_number) {
  int st = call(f, op, f.data, f.record_len, key_number);
  if (st == kBtrOk) return 0;
  if (st == kBtrKeyNotFound || st == kBtrEndOfFile) return 1;
  return report("Check", st, f);
}

int cv_get(CvFile& f, int op, int key_number) {
  memset(f.data, 0, sizeof f.data);
  int st = call(f, op, f.data, f.record_len, key_number);
  if (st == kBtrOk) return 0;
  if (op == kBtrGetNext && (st == kBtrKeyNotFound || st == kBtrEndOfFile)) return 1;
  return report("Get Record", st, f);
}

int cv_locate(CvFile& f, uint8_t position[4]) {
  int st = call(f, kBtrGetPosition, position, 4, f.key_number);
  return st == kBtrOk ? 0 : report("Locate", st, f);
}

int cv_direct(CvFile& f, const uint8_t position[4], int key_number) {
  memset(f.data, 0, sizeof f.data);
  memcpy(f.data, position, 4);
  int st = call(f, kBtrGetDirect, f.data, f.record_len, key_number);
  return st == kBtrOk ? 0 : report("Position", st, f);
}

void cv_close(CvFile& f) {
  if (f.pos.slot < 0) return;
  int st = call(f, kBtrClose, f.data, 0, 0);
  if (st != kBtrOk) report("Close File", st, f);
}
