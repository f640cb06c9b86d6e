// convert/cv_files.cpp
#include "convert/cv_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

const CvFileOps kCvLinuxOps = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::write,
    ::fsync,
    ::close,
    ::rename,
};
const CvFileOps* cv_ops = &kCvLinuxOps;

const char* cv_find(const char* name) {
  static std::string found;
  struct stat st;
  if (lstat(name, &st) == 0) return name;
  DIR* dir = opendir(".");
  if (!dir) return nullptr;
  const char* result = nullptr;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name) == 0) {
      found = e->d_name;
      result = found.c_str();
      break;
    }
  }
  closedir(dir);
  return result;
}

bool cv_is_file(const char* name) {
  const char* real = cv_find(name);
  struct stat st;
  return real && stat(real, &st) == 0 && S_ISREG(st.st_mode);
}

int cv_new_open(CvNewFile& f, const char* work, mode_t mode) {
  f.work = work;
  f.fd = cv_ops->open(work, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  return f.fd < 0;
}

int cv_new_write(CvNewFile& f, const void* bytes, size_t len) {
  const char* p = static_cast<const char*>(bytes);
  while (len > 0) {
    ssize_t n = cv_ops->write(f.fd, p, len);
    if (n <= 0) return 1;
    p += n;
    len -= size_t(n);
  }
  return 0;
}

int cv_new_commit(CvNewFile& f, const char* name) {
  int fd = f.fd;
  f.fd = -1;
  bool ok = cv_ops->fsync(fd) == 0;
  ok = cv_ops->close(fd) == 0 && ok;
  if (ok && cv_ops->rename(f.work, name) == 0) return 0;
  unlink(f.work);
  return 1;
}

void cv_new_abandon(CvNewFile& f) {
  if (f.fd >= 0) cv_ops->close(f.fd);
  f.fd = -1;
  if (f.work) unlink(f.work);
}
