// tests/support/fuzz_scratch.h -- what every fuzz target shares.  Include it
// in the one file of a target: it defines the fuzzer's start-up, which
// makes and enters the scratch directory the target works in (the program
// works in its current directory).  It is made under $TMPDIR (scripts/fuzz.sh
// points it at memory) once the fuzzer has read its arguments, so corpus
// paths must be absolute.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = getenv("TMPDIR");
  char dir[512];
  snprintf(dir, sizeof dir, "%s/orvik-fuzz-XXXXXX", base && *base ? base : "/tmp");
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  return 0;
}

// A broken promise of the code under test: the fuzzer records the input.
inline void fuzz_check(bool ok) {
  if (!ok) abort();
}
