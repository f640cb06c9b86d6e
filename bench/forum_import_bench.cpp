// bench/forum_import_bench.cpp -- a forum capture into the forum file,
// against `grep -c -- -*-` over the same file, measured in the same run;
// and the import's peak memory for a small and a large capture, which
// should be the same.
//
// Each import runs in a child process of its own, so its peak resident
// size is its own.  The import ends by syncing the forum file to the disk
// before the capture may go; a second run with a file table whose sync
// returns at once shows the import's own share.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_files.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/forums.h"

namespace {

// A session's read: the prompts, then messages of a few lines each.
void make_capture(const char* name, size_t bytes) {
  FILE* f = fopen(name, "wb");
  if (!f) exit(1);
  size_t written = size_t(fprintf(f, "PC Compatibles FORUM> READ NEW NS\r\n"));
  const char* topics[] = {"General", "Hardware", "Software", "Sale"};
  for (int n = 1; written < bytes; n++) {
    written += size_t(fprintf(f,
                              "%d %d-DEC-2026 %s 10:%02d\r\nSubject of message %d\r\nFrom: MEMBER%d  To: ALL\r\n\r\n",
                              n, 1 + n % 28, topics[n % 4], n % 60, n, n % 97));
    for (int line = 0; line < 3 + n % 5; line++) {
      written += size_t(fprintf(f, "Line %d of the text of message %d, as a member might write it.\r\n", line, n));
    }
    written += size_t(fprintf(f, "-*-\r\n"));
  }
  fprintf(f, "PC Compatibles FORUM> ");
  fclose(f);
}

int no_sync(int) { return 0; }

struct Run {
  double seconds;
  long peak_kb;
};

// The import of `capture` in a child process.
Run import_in_child(const char* capture, bool sync = true) {
  std::filesystem::remove("PC.FRM");
  std::filesystem::remove("IMPORT.MRK");
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    static DosFileOps table = *dos_file_ops_linux();
    table.sync = no_sync;
    if (!sync) dos_file_ops_install(&table);
    settings_load();
    field_set(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles", 19);
    cfg->SigCount = 1;
    _exit(forum_capture_append(0, capture, false) == 0 ? 0 : 1);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  double s = bench_seconds_since(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) exit(1);
  return {s, use.ru_maxrss};
}

double grep_seconds(const char* capture) { return bench_command_seconds(std::string("grep -c -- -*- ").append(capture)); }

}  // namespace

int main(int argc, char** argv) {
  auto [megabytes, small] = bench_sizes(argc, argv);
  if (!bench_enter()) return 1;
  make_capture("BIG.TMP", megabytes << 20);
  make_capture("SMALL.TMP", small << 20);

  // Both read a file the page cache holds; each the best of three rounds,
  // taken in turn, so that a busy machine weighs on both alike.
  grep_seconds("BIG.TMP");
  double grep_s = 1e9;
  Run big{1e9, 0}, unsynced{1e9, 0};
  for (int round = 0; round < 3; round++) {
    grep_s = std::min(grep_s, grep_seconds("BIG.TMP"));
    Run r = import_in_child("BIG.TMP");
    if (r.seconds < big.seconds) big = r;
    r = import_in_child("BIG.TMP", false);
    if (r.seconds < unsynced.seconds) unsynced = r;
  }
  Run little = import_in_child("SMALL.TMP");
  long frm = static_cast<long>(std::filesystem::file_size("PC.FRM"));

  double ratio = big.seconds / grep_s;
  printf("forum capture          %zu MB\n", megabytes);
  printf("import                 %.3f s (best of 3)\n", big.seconds);
  printf("grep -c -- -*-         %.3f s (best of 3)\n", grep_s);
  printf("import / grep          %.2f (aim: at most 5)\n", ratio);
  printf("import without the sync to disk / grep  %.2f\n", unsynced.seconds / grep_s);
  printf("peak memory, %3zu MB    %ld KB\n", small, little.peak_kb);
  printf("peak memory, %3zu MB    %ld KB\n", megabytes, big.peak_kb);
  printf("forum file (small run) %ld bytes\n", frm);
  bench_leave();
  return ratio <= 5 ? 0 : 2;
}
