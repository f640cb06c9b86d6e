// convert/btr_call.cpp -- the operations, over the table of open files.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "convert/btr.h"
#include "convert/btr_file.h"
#include "convert/btr_format.h"

using namespace btrfmt;

namespace {

struct BtrState {
  std::unique_ptr<BtrFile> files[kBtrMaxFiles];
  std::string reason;
};
BtrState state;

struct Call {
  BtrFile& f;
  void* data;
  uint16_t* data_len;
  uint8_t* key;
  int key_number;
};

int give_record(Call& c, uint32_t pos) {
  std::vector<uint8_t> rec;
  if (int st = btr_record_read(c.f, pos, rec)) return st;
  size_t room = c.data_len ? *c.data_len : 0;
  size_t n = std::min(room, rec.size());
  if (n) memcpy(c.data, rec.data(), n);
  if (c.data_len) *c.data_len = uint16_t(n);
  return n < rec.size() ? btr_fail(kBtrBufferShort, c.f.name + ": the data buffer is too short") : kBtrOk;
}

// Makes entry i of the key current, and hands over its key (and, unless
// key_only, its record).
int land(Call& c, long i, bool key_only) {
  BtrKey& k = c.f.keys[size_t(c.key_number)];
  c.f.current = k.records[size_t(i)];
  c.f.current_key = c.key_number;
  c.f.current_index = i;
  memcpy(c.key, k.values.data() + size_t(i) * k.key_len, std::min<size_t>(k.key_len, kBtrKeyBufLen));
  return key_only ? kBtrOk : give_record(c, c.f.current);
}

// The first entry not below the key buffer's value, in the key's order.
long lower_bound(const BtrKey& k, const uint8_t* value) {
  long lo = 0, hi = long(k.records.size());
  while (lo < hi) {
    long mid = (lo + hi) / 2;
    if (btr_key_compare(k, k.values.data() + size_t(mid) * k.key_len, value) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int op_get(Call& c, int op) {
  BtrKey& k = c.f.keys[size_t(c.key_number)];
  long n = long(k.records.size());
  uint8_t value[kBtrKeyBufLen + 1] = {};
  switch (op) {
    case kBtrGetFirst:
    case kBtrKeyFirst:
      return n ? land(c, 0, op == kBtrKeyFirst) : kBtrEndOfFile;
    case kBtrGetLast:
      return n ? land(c, n - 1, false) : kBtrEndOfFile;
    case kBtrGetNext:
      if (c.f.current_index < 0) return kBtrNoCurrency;
      if (c.f.current_key != c.key_number) return kBtrKeyChanged;
      return c.f.current_index + 1 < n ? land(c, c.f.current_index + 1, false) : kBtrEndOfFile;
    case kBtrKeyEqual:
    case kBtrKeyGreaterEq: {
      memcpy(value, c.key, std::min<size_t>(k.key_len, kBtrKeyBufLen));
      long i = lower_bound(k, value);
      if (op == kBtrKeyGreaterEq) return i < n ? land(c, i, true) : kBtrEndOfFile;
      if (i < n && btr_key_compare(k, k.values.data() + size_t(i) * k.key_len, value) == 0) return land(c, i, true);
      return kBtrKeyNotFound;
    }
  }
  return kBtrBadOperation;
}

int op_position(Call& c) {
  if (c.f.current == kNone) return kBtrNoCurrency;
  if (!c.data_len || *c.data_len < 4) return kBtrBufferShort;
  put4(static_cast<uint8_t*>(c.data), c.f.current);
  *c.data_len = 4;
  return kBtrOk;
}

int op_direct(Call& c) {
  if (!c.data_len || *c.data_len < 4) return kBtrBufferShort;
  uint32_t pos = get4(static_cast<const uint8_t*>(c.data));
  BtrKey& k = c.f.keys[size_t(c.key_number)];
  auto it = std::find(k.records.begin(), k.records.end(), pos);
  // Only a record some key lists is a record; any other slot may be free.
  bool listed = it != k.records.end();
  for (const BtrKey& other : c.f.keys)
    listed = listed || std::find(other.records.begin(), other.records.end(), pos) != other.records.end();
  if (!listed || !btr_slot_ok(c.f, pos)) return btr_fail(kBtrBadAddress, c.f.name + ": no record at that position");
  c.f.current = pos;
  c.f.current_key = c.key_number;
  c.f.current_index = it != k.records.end() ? long(it - k.records.begin()) : -1;
  if (c.f.current_index >= 0) memcpy(c.key, k.values.data() + size_t(c.f.current_index) * k.key_len,
                                      std::min<size_t>(k.key_len, kBtrKeyBufLen));
  return give_record(c, pos);
}

int op_open(BtrPosition& pos, const uint8_t* key) {
  int slot = 0;
  while (slot < kBtrMaxFiles && state.files[slot]) slot++;
  if (slot == kBtrMaxFiles) return btr_fail(kBtrTooManyFiles, "too many files open");
  char name[kBtrKeyBufLen + 1] = {};
  memcpy(name, key, kBtrKeyBufLen);
  auto f = std::make_unique<BtrFile>();
  if (int st = btr_file_load(*f, name)) return st;
  state.files[slot] = std::move(f);
  pos.slot = slot;
  return kBtrOk;
}

}  // namespace

int btr_fail(int status, const std::string& reason) {
  state.reason = reason;
  return status;
}

const char* btr_reason() { return state.reason.c_str(); }

void btr_reset() {
  for (auto& f : state.files) f.reset();
  state.reason.clear();
}

int btr_call(int op, BtrPosition& pos, void* data, uint16_t* data_len, void* key, int key_number) {
  state.reason.clear();
  if (op == kBtrOpen) return op_open(pos, static_cast<const uint8_t*>(key));
  if (pos.slot < 0 || pos.slot >= kBtrMaxFiles || !state.files[pos.slot]) return kBtrNotOpen;
  BtrFile& f = *state.files[pos.slot];
  if (op == kBtrClose) {
    state.files[pos.slot].reset();
    pos.slot = -1;
    return kBtrOk;
  }
  Call c{f, data, data_len, static_cast<uint8_t*>(key), key_number};
  if (op == kBtrGetPosition) return op_position(c);
  if (key_number < 0 || size_t(key_number) >= f.keys.size()) return kBtrBadKeyNumber;
  if (op == kBtrGetDirect) return op_direct(c);
  return op_get(c, op);
}
