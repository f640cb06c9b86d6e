// tests/support/fuzz_scratch.h -- what every fuzz target shares.  Include it
// in the one file of a target: it defines the fuzzer's start-up, which
// makes and enters the scratch directory the target works in (the program
// works in its current directory).  It is made under $TMPDIR (scripts/fuzz.sh
// points it at memory) once the fuzzer has read its arguments, so corpus
// paths must be absolute.  A run that ends normally (a corpus replayed, a
// run of N inputs) removes it again; a crash leaves it for a look.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline char fuzz_scratch_dir[512];

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = getenv("TMPDIR");
  snprintf(fuzz_scratch_dir, sizeof fuzz_scratch_dir, "%s/orvik-fuzz-XXXXXX", base && *base ? base : "/tmp");
  if (!mkdtemp(fuzz_scratch_dir) || chdir(fuzz_scratch_dir) != 0) abort();
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(fuzz_scratch_dir, ignored);
  });
  return 0;
}

// A broken promise of the code under test: the fuzzer records the input.
inline void fuzz_check(bool ok) {
  if (!ok) abort();
}

// Empties the current folder (files only), so that every input starts from
// nothing: what one run left (backups numbered on, save files) must neither
// change the next nor make its every look-up slower.  A folder or worse here
// was made by the code under test, which never should.
inline void fuzz_clear_folder() {
  DIR* d = opendir(".");
  if (!d) abort();
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    fuzz_check(unlink(e->d_name) == 0);
  }
  closedir(d);
}

// A file's bytes, empty when it is missing.
inline std::string fuzz_file_text(const char* name) {
  std::string out;
  if (FILE* f = fopen(name, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
  }
  return out;
}
