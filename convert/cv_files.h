// convert/cv_files.h -- the converter's files in the current directory.
//
// Names are matched without regard to case (the earlier product's files
// may have been copied over in any case); new files are written whole to
// a work file that is renamed into place once complete, so a converter
// stopped half-way never leaves half a file.  The writes go through one
// table of operations that a test can swap to make one of them fail.
#pragma once
#include <sys/types.h>

#include <cstddef>

struct CvFileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* buf, size_t len);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
extern const CvFileOps kCvLinuxOps;
extern const CvFileOps* cv_ops;   // &kCvLinuxOps unless a test swaps it

// The name under which `name` exists in the current directory (any case),
// or nullptr.  The result lives until the next call.
const char* cv_find(const char* name);
bool cv_is_file(const char* name);   // exists (any case) as a regular file

// A new file written whole: cv_new_open creates the work file `work` (mode
// `mode`), cv_new_write appends to it, cv_new_commit renames it to `name`.
// Each returns 0, or 1 when it failed; cv_new_abandon removes the work file.
struct CvNewFile {
  int fd = -1;
  const char* work = nullptr;
};
int cv_new_open(CvNewFile& f, const char* work, mode_t mode);
int cv_new_write(CvNewFile& f, const void* bytes, size_t len);
int cv_new_commit(CvNewFile& f, const char* name);
void cv_new_abandon(CvNewFile& f);
