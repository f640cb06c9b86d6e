// tests/support/fuzz_scratch.h -- the scratch directory a fuzz target works
// in (the program works in its current directory): made under $TMPDIR
// (scripts/fuzz.sh points it at memory) and entered once, after the fuzzer
// has read its arguments, so corpus paths must be absolute.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

inline void fuzz_scratch_enter() {
  const char* base = getenv("TMPDIR");
  char dir[512];
  snprintf(dir, sizeof dir, "%s/orvik-fuzz-XXXXXX", base && *base ? base : "/tmp");
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
}
