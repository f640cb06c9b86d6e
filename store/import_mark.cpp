// store/import_mark.cpp
#include "store/import_mark.h"

#include <cstring>
#include <ctime>

#include "platform/dos.h"
#include "store/fields.h"
#include "store/import.h"

namespace {

constexpr uint32_t kMagic = 0x33524D49;        // "IMR3"
constexpr uint32_t kOneCaptureMagic = 0x32524D49;   // "IMR2": one pair, any capture
constexpr int kHashBytes = 4096;
constexpr int kSlots = 4;

uint32_t fnv(const void* data, size_t n, uint32_t h = 2166136261u) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
  return h;
}

uint32_t checksum(const ImportMark& m) { return fnv(&m, offsetof(ImportMark, check)); }

bool valid(const ImportMark& m, uint32_t magic) { return m.magic == magic && m.check == checksum(m); }

// The first slot of the pair a capture's marks go to: the second pair is the
// session's mail capture's.
int pair_of(const char* capture) {
  char mail[kDosPath];
  dos_resolve(kMailCapture, mail);
  return strncmp(capture, mail, sizeof ImportMark{}.capture - 1) == 0 ? 2 : 0;
}

// The valid mark with the highest sequence among slots [first, first + 2).
int newest(const ImportMark* slot, size_t n, size_t first, uint32_t magic) {
  int best = -1;
  for (size_t i = first; i < first + 2 && i < n; i++) {
    if (valid(slot[i], magic) && (best < 0 || slot[i].sequence > slot[best].sequence)) best = int(i);
  }
  return best;
}

}  // namespace

void import_mark_identify(ImportMark* m, const char* name, FILE* in) {
  char real[kDosPath];
  dos_resolve(name, real);
  field_set(m->capture, sizeof m->capture, real, sizeof m->capture - 1);
  time_t t = 0;
  dos_file_time(name, &t);
  m->mtime = int64_t(t);
  long at = ftell(in);
  fseek(in, 0, SEEK_END);
  m->size = int64_t(ftell(in));
  fseek(in, 0, SEEK_SET);
  unsigned char head[kHashBytes];
  size_t n = fread(head, 1, sizeof head, in);
  m->head_hash = fnv(head, n);
  fseek(in, at, SEEK_SET);
}

bool import_mark_same_capture(const ImportMark& a, const ImportMark& b) {
  return strncmp(a.capture, b.capture, sizeof a.capture) == 0 && a.size == b.size &&
         a.mtime == b.mtime && a.head_hash == b.head_hash;
}

int import_mark_load(ImportMark* m, const char* capture) {
  char real[kDosPath];
  dos_resolve(capture, real);
  size_t first = size_t(pair_of(real));
  FILE* f = dos_fopen(kImportMark, "rb");
  if (!f) return 1;
  ImportMark slot[kSlots];
  memset(slot, 0, sizeof slot);
  size_t n = fread(slot, sizeof slot[0], kSlots, f);
  fclose(f);
  int best = newest(slot, n, first, kMagic);
  if (best >= 0) {
    *m = slot[best];
    return 0;
  }
  // A file of the earlier layout kept one mark for every capture.
  int old = newest(slot, n, 0, kOneCaptureMagic);
  if (old < 0) return 1;
  if (pair_of(slot[old].capture) != int(first)) return first == 0 ? 1 : 2;
  *m = slot[old];
  m->magic = kMagic;
  return 0;
}

int import_mark_save(ImportMark* m) {
  m->magic = kMagic;
  m->sequence++;
  m->check = checksum(*m);
  FILE* f = dos_fopen(kImportMark, "r+b");
  if (!f && !dos_exists(kImportMark)) f = dos_fopen(kImportMark, "w+b");
  if (!f) return 1;
  long slot = long(pair_of(m->capture) + int(m->sequence % 2)) * long(sizeof *m);
  bool ok = fseek(f, slot, SEEK_SET) == 0 && fwrite(m, sizeof *m, 1, f) == 1;
  if (fclose(f) != 0) ok = false;
  return ok ? 0 : 1;
}

MarkStart import_mark_start(ImportMark* m, const char* capture, FILE* in, long output_length) {
  ImportMark seen{};
  ImportMark now{};
  import_mark_identify(&now, capture, in);
  if (import_mark_load(&seen, capture) == 0 && import_mark_same_capture(seen, now)) {
    *m = seen;
    return seen.complete ? kMarkAllIn : kMarkResume;
  }
  now.sequence = seen.sequence;
  now.done.text_end = output_length;
  *m = now;
  return import_mark_save(m) == 0 ? kMarkFresh : kMarkFailed;
}

int import_mark_complete(ImportMark* m) {
  m->complete = 1;
  return import_mark_save(m);
}
