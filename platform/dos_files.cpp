// platform/dos_files.cpp -- the table of file operations, and the streams,
// renames and whole-file saves built on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos.h"

namespace {

int linux_open(int dir, const char* path, int flags, int mode) {
  return openat(dir, path, flags, mode);
}
long linux_read(int fd, void* buf, size_t n) { return read(fd, buf, n); }
long linux_write(int fd, const void* buf, size_t n) { return write(fd, buf, n); }
long linux_seek(int fd, long offset, int whence) { return lseek(fd, offset, whence); }
int linux_sync(int fd) { return fsync(fd); }
int linux_truncate(int fd, long length) { return ftruncate(fd, length); }
int linux_close(int fd) { return close(fd); }
int linux_rename(const char* from, const char* to) { return rename(from, to); }
int linux_remove(const char* path) { return unlink(path); }
int linux_writeback(int fd) { return sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }
uint64_t linux_free_space(const char* dir) {
  struct statvfs sv;
  if (statvfs(dir, &sv) != 0) return 0;
  return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
}

constexpr DosFileOps kLinux = {linux_open,     linux_read,  linux_write,  linux_seek,  linux_sync,
                               linux_truncate, linux_close, linux_rename, linux_remove,
                               linux_free_space, linux_writeback};

const DosFileOps* ops = &kLinux;

// A stream's cookie is its descriptor.
void* cookie_of(int fd) { return reinterpret_cast<void*>(intptr_t(fd)); }
int fd_of(void* cookie) { return int(reinterpret_cast<intptr_t>(cookie)); }

ssize_t stream_read(void* cookie, char* buf, size_t n) {
  for (;;) {
    long got = ops->read(fd_of(cookie), buf, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// All of it, or a short count: the stream takes a short count as an error.
ssize_t stream_write(void* cookie, const char* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    long w = ops->write(fd_of(cookie), buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      break;
    }
    done += size_t(w);
  }
  return ssize_t(done);
}

int stream_seek(void* cookie, off64_t* pos, int whence) {
  long at = ops->seek(fd_of(cookie), long(*pos), whence);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

int stream_close(void* cookie) { return ops->close(fd_of(cookie)) == 0 ? 0 : -1; }

const cookie_io_functions_t kStream = {stream_read, stream_write, stream_seek, stream_close};

// fopen's mode as open flags; -1 for a mode fopen refuses.
int open_flags(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'r': break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: return -1;
  }
  bool update = strchr(mode + 1, '+') != nullptr;
  int access = update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  return flags | access | O_CLOEXEC;
}

// Closes a descriptor without losing the errno of what failed before.
void close_keeping_errno(int fd) {
  int why = errno;
  ops->close(fd);
  errno = why;
}

}  // namespace

const DosFileOps* dos_file_ops_install(const DosFileOps* table) {
  const DosFileOps* before = ops;
  ops = table ? table : &kLinux;
  return before;
}

const DosFileOps* dos_file_ops_linux() { return &kLinux; }

FILE* dos_fopen(const char* name, const char* mode) {
  int flags = open_flags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  char real[kDosPath];
  dos_resolve(name, real);
  int fd = ops->open(kDosHere, real, flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fopencookie(cookie_of(fd), mode, kStream);
  if (!f) close_keeping_errno(fd);
  return f;
}

FILE* dos_fopen_in(const char* dir, const char* name, char how) {
  char found[kDosPath];
  DosEntry there = dos_entry(dir, name, found);
  int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;   // a fifo must not hang the open
  const char* mode = "r+b";
  if (how == 'n') {
    if (there != kDosNoEntry) {
      errno = EEXIST;
      return nullptr;
    }
    flags |= O_WRONLY | O_CREAT | O_EXCL;
    mode = "wb";
  } else if (there != kDosPlainFile) {
    errno = there == kDosNoEntry ? ENOENT : EINVAL;
    return nullptr;
  } else {
    flags |= how == 'w' ? O_WRONLY | O_TRUNC : O_RDWR;
    mode = how == 'w' ? "wb" : "r+b";
    name = found;
  }
  char real[kDosPath];
  dos_resolve(dir[0] ? dir : ".", real);
  int dfd = open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return nullptr;
  int fd = ops->open(dfd, name, flags, 0666);
  int why = errno;
  close(dfd);
  errno = why;
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    close_keeping_errno(fd);
    return nullptr;
  }
  FILE* f = fopencookie(cookie_of(fd), mode, kStream);
  if (!f) close_keeping_errno(fd);
  return f;
}

int dos_remove(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  return ops->remove(real) == 0 ? 0 : 1;
}

int dos_rename(const char* from, const char* to) {
  char a[kDosPath], b[kDosPath];
  dos_resolve(from, a);
  dos_resolve(to, b);
  struct stat st;
  if (stat(b, &st) == 0 && strcmp(a, b) != 0) {
    errno = EEXIST;
    return 1;
  }
  return ops->rename(a, b) == 0 ? 0 : 1;
}

int dos_replace(const char* from, const char* to) {
  char a[kDosPath], b[kDosPath];
  dos_resolve(from, a);
  dos_resolve(to, b);
  return ops->rename(a, b) == 0 ? 0 : 1;
}

int dos_truncate(const char* name, long length) {
  char real[kDosPath];
  dos_resolve(name, real);
  int fd = ops->open(kDosHere, real, O_WRONLY | O_CLOEXEC, 0);
  if (fd < 0) return 1;
  if (ops->truncate(fd, length) != 0) {
    close_keeping_errno(fd);
    return 1;
  }
  return ops->close(fd) == 0 ? 0 : 1;
}

int dos_sync(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  int fd = ops->open(kDosHere, real, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return 1;
  if (ops->sync(fd) != 0) {
    close_keeping_errno(fd);
    return 1;
  }
  return ops->close(fd) == 0 ? 0 : 1;
}

void dos_writeback(const char* name) {
  char real[kDosPath];
  dos_resolve(name, real);
  int fd = ops->open(kDosHere, real, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return;
  ops->writeback(fd);
  ops->close(fd);
}

uint64_t dos_free_space() { return ops->free_space("."); }

int dos_save_whole(const char* name, const void* data, size_t size, bool owner_only) {
  char target[kDosPath];
  dos_resolve(name, target);
  char temp[kDosPath + 8];
  snprintf(temp, sizeof temp, "%s.new", target);
  int fd = ops->open(kDosHere, temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                     owner_only ? 0600 : 0666);
  if (fd < 0) return 1;
  bool ok = size_t(stream_write(cookie_of(fd), static_cast<const char*>(data), size)) == size &&
            ops->sync(fd) == 0;
  if (!ok) {
    close_keeping_errno(fd);
  } else if (ops->close(fd) != 0) {
    ok = false;
  }
  if (ok && ops->rename(temp, target) == 0) return 0;
  int why = errno;
  ops->remove(temp);
  errno = why;
  return ok ? 2 : 1;
}
