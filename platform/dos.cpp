// platform/dos.cpp -- names, searches, sizes and dates of files on Linux.
#include "platform/dos.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace {

void copy_text(char* out, size_t size, const char* text) {
  snprintf(out, size, "%s", text);
}

// Looks for an entry of `dir` (empty, or ending in '/') whose name equals
// `part` without regard to case.  An exact match wins, so it is looked up
// first: most names the program opens are written as they are stored, and a
// scan of a large folder per open would cost more than the open.
bool find_entry(const char* dir, const char* part, char* found, size_t size) {
  char exact[kDosPath];
  struct stat st;
  if (snprintf(exact, sizeof exact, "%s%s", dir, part) < int(sizeof exact) &&
      lstat(exact, &st) == 0) {
    copy_text(found, size, part);
    return true;
  }
  DIR* d = opendir(dir[0] ? dir : ".");
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, part) == 0) {
      copy_text(found, size, e->d_name);
      ok = true;
      if (strcmp(e->d_name, part) == 0) break;  // an exact match wins
    }
  }
  closedir(d);
  return ok;
}

bool match_part(const char* p, size_t plen, const char* n, size_t nlen) {
  size_t i = 0, j = 0;
  for (; i < plen; i++) {
    char c = p[i];
    if (c == '*') return true;
    if (c == '?') {
      if (j < nlen) j++;
      continue;
    }
    if (j >= nlen || toupper((unsigned char)c) != toupper((unsigned char)n[j])) return false;
    j++;
  }
  return j == nlen;
}

}  // namespace

void dos_resolve(const char* name, char* out) {
  if (name == nullptr || name[0] == 0) {
    out[0] = 0;
    return;
  }
  char path[kDosPath];
  copy_text(path, sizeof path, name);
  char result[kDosPath] = "";
  size_t rlen = 0;
  const char* p = path;
  if (*p == '/') {
    result[rlen++] = '/';
    result[rlen] = 0;
    while (*p == '/') p++;
  }
  while (*p) {
    const char* slash = strchr(p, '/');
    size_t len = slash ? size_t(slash - p) : strlen(p);
    char part[kDosPath];
    snprintf(part, sizeof part, "%.*s", int(len), p);
    char found[kDosPath];
    const char* use = part;
    if (strcmp(part, ".") != 0 && strcmp(part, "..") != 0 &&
        find_entry(result, part, found, sizeof found)) {
      use = found;
    }
    size_t ulen = strlen(use);
    if (rlen + ulen + 2 > sizeof result) break;  // too long: keep what fits
    memcpy(result + rlen, use, ulen);
    rlen += ulen;
    if (slash) result[rlen++] = '/';
    result[rlen] = 0;
    if (!slash) break;
    p = slash + 1;
    while (*p == '/') p++;
  }
  copy_text(out, kDosPath, result);
}

int dos_exists(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  struct stat st;
  return stat(real, &st) == 0 ? 1 : 0;
}

int dos_is_directory(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  struct stat st;
  return stat(real, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

long dos_file_size(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  struct stat st;
  if (stat(real, &st) != 0) return -1;
  return long(st.st_size);
}

int dos_file_time(const char* name, time_t* t) {
  char real[kDosPath];
  dos_resolve(name, real);
  struct stat st;
  if (stat(real, &st) != 0) return 1;
  *t = st.st_mtime;
  return 0;
}

DosEntry dos_entry(const char* dir, const char* name, char* found) {
  char real[kDosPath];
  dos_resolve(dir, real);
  if (!name[0] || strchr(name, '/') || !find_entry(real, name, found, kDosPath)) return kDosNoEntry;
  char path[2 * kDosPath + 1];
  size_t n = strlen(real);
  snprintf(path, sizeof path, "%s%s%s", real, n == 0 || real[n - 1] == '/' ? "" : "/", found);
  struct stat st;
  if (lstat(path, &st) != 0) return kDosOtherEntry;
  return S_ISREG(st.st_mode) ? kDosPlainFile : kDosOtherEntry;
}

int dos_set_file_time(const char* name, time_t t) {
  char real[kDosPath];
  dos_resolve(name, real);
  utimbuf ub{t, t};
  return utime(real, &ub) == 0 ? 0 : 1;
}

int dos_wild_match(const char* pattern, const char* name) {
  const char* pdot = strrchr(pattern, '.');
  const char* ndot = strrchr(name, '.');
  size_t pbase = pdot ? size_t(pdot - pattern) : strlen(pattern);
  size_t nbase = ndot ? size_t(ndot - name) : strlen(name);
  if (!match_part(pattern, pbase, name, nbase)) return 0;
  const char* pext = pdot ? pdot + 1 : "";
  const char* next = ndot ? ndot + 1 : "";
  // "NAME" without an extension matches only names without one; "*" alone
  // (no dot) matches every name, as "*.*" does.
  if (!pdot) return (ndot == nullptr || strcmp(pattern, "*") == 0) ? 1 : 0;
  return match_part(pext, strlen(pext), next, strlen(next)) ? 1 : 0;
}

static int find_step(DosFind* f) {
  DIR* d = static_cast<DIR*>(f->dir);
  if (!d) return 1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || strcmp(e->d_name, "..") == 0)) continue;
    if (!dos_wild_match(f->pattern, e->d_name)) continue;
    char full[kDosPath * 2];
    snprintf(full, sizeof full, "%s%s", f->pattern_dir, e->d_name);
    struct stat st;
    if (stat(full, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    snprintf(f->name, sizeof f->name, "%s", e->d_name);
    f->size = long(st.st_size);
    f->mtime = st.st_mtime;
    return 0;
  }
  return 1;
}

int dos_find_first(const char* pattern, DosFind* f) {
  memset(f, 0, sizeof *f);
  const char* slash = strrchr(pattern, '/');
  char dir[kDosPath] = "";
  if (slash) {
    snprintf(dir, sizeof dir, "%.*s", int(slash - pattern + 1), pattern);
    char real[kDosPath];
    dos_resolve(dir, real);
    copy_text(f->pattern_dir, sizeof f->pattern_dir, real);
    copy_text(f->pattern, sizeof f->pattern, slash + 1);
  } else {
    copy_text(f->pattern, sizeof f->pattern, pattern);
  }
  f->dir = opendir(f->pattern_dir[0] ? f->pattern_dir : ".");
  int rc = find_step(f);
  if (rc != 0) dos_find_close(f);
  return rc;
}

int dos_find_next(DosFind* f) {
  int rc = find_step(f);
  if (rc != 0) dos_find_close(f);
  return rc;
}

void dos_find_close(DosFind* f) {
  if (f->dir) closedir(static_cast<DIR*>(f->dir));
  f->dir = nullptr;
}

DosDate dos_today() {
  time_t t = clock_wall();
  tm lt;
  localtime_r(&t, &lt);
  return DosDate{lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour,
                 lt.tm_min, lt.tm_sec, lt.tm_wday};
}
