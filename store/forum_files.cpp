// store/forum_files.cpp -- the per-SIG file names, status slots, purge,
// zap and erase of forum files and catalogs.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/forums.h"
#include "store/sigs.h"

namespace {

// A line of at most 254 characters with its line end; longer lines come in
// parts, of which only the first is a line's start.
constexpr int kLine = 256;

// A separator for the purge: "-*-" at the start of a line of at most 5
// characters with its line end.
bool is_separator(const char* line, size_t n) { return n <= 5 && strncmp(line, "-*-", 3) == 0; }

// The next line (or part of a long one) and its length; any byte may be
// in it.  0 at the end.
size_t line_next(FILE* in, char* line) {
  size_t n = 0;
  int c;
  while (n < size_t(kLine - 1) && (c = getc(in)) != EOF) {
    line[n++] = char(c);
    if (c == '\n') break;
  }
  return n;
}

bool dropped(unsigned char first, int mode) {
  return first == kSlotDeleted || (first == kSlotRead && mode == 1);
}

// Copies the file to the work file without the dropped messages: a
// message's status slot with a dropped state stops the copying, which the
// separator after it turns on again, so the message goes through its
// separator.  0 done; the work file is then whole on the disk.
int purge_copy(FILE* in, const char* work, int mode) {
  FILE* out = dos_fopen(work, "wb");
  if (!out) return 1;
  char line[kLine];
  bool copying = true;
  bool line_start = true;
  bool ok = true;
  size_t n;
  while (ok && (n = line_next(in, line)) > 0) {
    if (line_start && is_separator(line, n)) {
      if (copying) ok = fwrite(line, 1, n, out) == n;
      copying = true;
    } else if (line_start && dropped((unsigned char)line[0], mode)) {
      copying = false;
    } else if (copying) {
      ok = fwrite(line, 1, n, out) == n;
    }
    line_start = n > 0 && line[n - 1] == '\n';
  }
  if (ferror(in)) ok = false;
  if (fclose(out) != 0) ok = false;
  if (ok && dos_sync(work) != 0) ok = false;
  return ok ? 0 : 1;
}

// The program's own files that a SIG's name could also make: a SIG file of
// that name would overwrite or remove them.
constexpr const char* kOwnFiles[] = {"mail.tmp", "SESSION.TMP", "FTP.TMP", "MESSAGES.TMP"};

bool is_own_file(const char* name) {
  for (const char* own : kOwnFiles) {
    if (strcasecmp(name, own) == 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// 1 when a name's first word makes no plain file name: empty, beginning
// with a dot, holding a slash or "..", or a control character anywhere.
int stem_unsafe(const char* name, size_t n, size_t* stem) {
  *stem = 0;
  while (*stem < n && name[*stem] != ' ') ++*stem;
  if (*stem == 0 || name[0] == '.') return 1;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)name[i];
    if (c < ' ' || c == 127) return 1;
    if (i < *stem && (c == '/' || c == '\\' || (c == '.' && i + 1 < n && name[i + 1] == '.'))) return 1;
  }
  return 0;
}

}  // namespace

int sig_name_refused(const char* name, size_t size) {
  size_t n = strnlen(name, size), stem;
  if (stem_unsafe(name, n, &stem)) return 1;
  char capture[32];
  snprintf(capture, sizeof capture, "%.*s.TMP", int(stem), name);
  return is_own_file(capture) ? 1 : 0;
}

int sig_file_name(int sig, const char* extension, char* out, size_t size) {
  out[0] = 0;
  if (sig < 0 || sig >= kMaxSigs) return 1;
  const char* name = cfg->SigName[sig];
  size_t stem;
  if (stem_unsafe(name, strnlen(name, sizeof cfg->SigName[sig]), &stem)) return 1;
  if (snprintf(out, size, "%.*s.%s", int(stem), name, extension) >= int(size) || is_own_file(out)) {
    out[0] = 0;
    return 1;
  }
  return 0;
}

int status_slot_write(FILE* f, long offset, int byte) {
  bool ok = fseek(f, offset, SEEK_SET) == 0 && fputc(byte, f) != EOF && fflush(f) == 0;
  if (!ok) {
    clearerr(f);
    notify_beep(2);
  }
  return ok ? 0 : 1;
}

int disk_room_for(const char* path, const char* second) {
  long a = path ? dos_file_size(path) : 0;
  long b = second ? dos_file_size(second) : 0;
  uint64_t need = uint64_t(a > 0 ? a : 0) + uint64_t(b > 0 ? b : 0) + uint64_t(kDiskReserve);
  if (dos_free_space() >= need) return 0;
  notify_beep(1);
  return 1;
}

int forum_purge(const char* path, int mode) {
  if (disk_room_for(path, nullptr) != 0) return 1;
  FILE* in = dos_fopen(path, "rb");
  if (!in) {
    notify_beep(3);
    return 1;
  }
  int rc = purge_copy(in, kPurgeWork, mode);
  fclose(in);
  if (rc == 0 && dos_replace(kPurgeWork, path) != 0) rc = 1;
  if (rc != 0) {
    dos_remove(kPurgeWork);
    notify_beep(2);
    return 1;
  }
  cfg->SigDiskPtr[current_sig] = 0;
  settings_dirty = 1;
  return 0;
}

int forum_erase(const char* path) {
  if (!notify_ask("Really erase EVERYTHING?")) {
    notify_beep(1);
    return 1;
  }
  if (dos_exists(path) && dos_remove(path) != 0) {
    notify_beep(2);
    return 1;
  }
  cfg->SigNewCount[current_sig] = 0;
  settings_dirty = 1;
  return 0;
}
