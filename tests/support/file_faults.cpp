// tests/support/file_faults.cpp
#include "tests/support/file_faults.h"

#include <gtest/gtest.h>

namespace {

constexpr int kMostRuns = 20000;   // a loop that never ends is a failure

struct Faults {
  FileFault fault;
  bool free_space_set;
  uint64_t free_space;
  int calls[kDosOpCount];
  int counted;
  bool fired;
};
Faults faults;

const DosFileOps& linux_ops() { return *dos_file_ops_linux(); }

// True when this call of `op` is to fail; errno is set for it.
bool strikes(DosOp op) {
  faults.calls[op]++;
  if (!(faults.fault.ops & fault_op(op))) return false;
  int n = ++faults.counted;
  int nth = faults.fault.nth;
  if (nth <= 0 || n < nth || (n > nth && !faults.fault.persist)) return false;
  faults.fired = true;
  errno = faults.fault.error;
  return true;
}

int f_open(int dir, const char* path, int flags, int mode) {
  return strikes(kDosOpen) ? -1 : linux_ops().open(dir, path, flags, mode);
}
long f_read(int fd, void* buf, size_t n) { return strikes(kDosRead) ? -1 : linux_ops().read(fd, buf, n); }
long f_write(int fd, const void* buf, size_t n) {
  return strikes(kDosWrite) ? -1 : linux_ops().write(fd, buf, n);
}
long f_seek(int fd, long offset, int whence) {
  return strikes(kDosSeek) ? -1 : linux_ops().seek(fd, offset, whence);
}
int f_sync(int fd) { return strikes(kDosSync) ? -1 : linux_ops().sync(fd); }
int f_truncate(int fd, long length) { return strikes(kDosTruncate) ? -1 : linux_ops().truncate(fd, length); }
// A failed close still releases the descriptor, as close(2) does.
int f_close(int fd) {
  bool fail = strikes(kDosClose);
  int rc = linux_ops().close(fd);
  if (!fail) return rc;
  errno = faults.fault.error;
  return -1;
}
int f_rename(const char* from, const char* to) { return strikes(kDosRename) ? -1 : linux_ops().rename(from, to); }
int f_remove(const char* path) { return strikes(kDosRemove) ? -1 : linux_ops().remove(path); }

uint64_t f_free_space(const char* dir) {
  return faults.free_space_set ? faults.free_space : linux_ops().free_space(dir);
}

int f_writeback(int fd) { return linux_ops().writeback(fd); }

constexpr DosFileOps kCounting = {f_open,  f_read,   f_write,  f_seek,       f_sync,     f_truncate,
                                  f_close, f_rename, f_remove, f_free_space, f_writeback};

}  // namespace

void PrintTo(const FileFault& fault, std::ostream* out) {
  *out << "ops 0x" << std::hex << fault.ops << std::dec << " call " << fault.nth << " errno "
       << fault.error << (fault.persist ? " and on" : "");
}

void faults_install(const FileFault& fault) {
  faults = Faults{};
  faults.fault = fault;
  dos_file_ops_install(&kCounting);
}

void faults_free_space(uint64_t bytes) {
  faults.free_space_set = true;
  faults.free_space = bytes;
}

void faults_remove() { dos_file_ops_install(nullptr); }

int faults_calls(DosOp op) { return faults.calls[op]; }

int faults_counted() { return faults.counted; }

bool faults_fired() { return faults.fired; }

int fault_loop(FileFault fault, const std::function<void()>& setup, const std::function<void()>& run,
               const std::function<void(bool fired)>& check) {
  for (int n = 1; n <= kMostRuns; n++) {
    setup();
    fault.nth = n;
    faults_install(fault);
    run();
    bool fired = faults_fired();
    faults_remove();
    check(fired);
    if (!fired || ::testing::Test::HasFatalFailure()) return n;
  }
  ADD_FAILURE() << "the work never ran without reaching the fault";
  return kMostRuns;
}
