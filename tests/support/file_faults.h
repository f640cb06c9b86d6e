// tests/support/file_faults.h -- file operations that count and fail.
//
// Installs a table of file operations (platform/dos.h) that passes every
// call on to Linux, counts it, and makes one chosen call fail with a chosen
// errno: the Nth call among the operations named in a mask, counted
// together.  With `persist` that call and every counted one after it fail,
// as on a disk that has filled up.
//
// A fault loop fails call 1, then 2, 3 ... of a piece of work until a run in
// which no fault fired; after each run the test checks that the work either
// succeeded or failed cleanly with the files intact.
#pragma once
#include <cerrno>
#include <cstdint>
#include <functional>
#include <ostream>

#include "platform/dos.h"

constexpr unsigned fault_op(DosOp op) { return 1u << op; }
constexpr unsigned kFaultWrites = fault_op(kDosWrite) | fault_op(kDosSync) | fault_op(kDosTruncate) |
                                  fault_op(kDosClose) | fault_op(kDosRename) | fault_op(kDosRemove);

struct FileFault {
  unsigned ops = kFaultWrites;  // which operations count
  int nth = 0;                  // the counted call that fails, from 1; 0 none
  int error = EIO;
  bool persist = false;         // the calls after it fail too
};

void PrintTo(const FileFault& fault, std::ostream* out);   // for test names and messages

void faults_install(const FileFault& fault);   // counts from 0
void faults_remove();                          // the Linux table again
// From now on (until the next install) the file system reports this much
// free space.
void faults_free_space(uint64_t bytes);
int faults_calls(DosOp op);                    // calls of `op` since the install
int faults_counted();                          // calls of the fault's operations so far
bool faults_fired();                           // the chosen call came and failed

// The loop: for n = 1, 2, 3 ...: setup() without faults, then run() with the
// nth counted call failing, then check(fired) without faults again; it ends
// after the first run in which nothing fired.  Returns the runs made.
int fault_loop(FileFault fault, const std::function<void()>& setup, const std::function<void()>& run,
               const std::function<void(bool fired)>& check);
