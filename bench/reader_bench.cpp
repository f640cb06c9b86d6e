// bench/reader_bench.cpp -- the forum reader over a large forum file: a
// keyword search against `grep -ci WORD` over the same file, measured in
// the same run; the directory opened and paged from the top of the file to
// its end, each key against the time of one screen refresh (a 60 Hz
// display); and the reader's peak memory for a small and a large file,
// which should be the same (the block budget, not the file, sets it).
//
// The reader runs headless over its page window, the keys coming one at a
// time from the keyboard's end-of-queue handler, which also times them.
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
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "reader/reader.h"
#include "reader/reader_state.h"
#include "shell/reader_items.h"
#include "store/fields.h"
#include "store/sigs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRefresh = 1.0 / 60;
constexpr const char* kWord = "zebra";

// A forum file as the import writes it; one message in a thousand has the word.
void make_forum(const char* name, size_t bytes) {
  FILE* f = fopen(name, "wb");
  if (!f) exit(1);
  const char* topics[] = {"General", "Hardware", "Software", "Sale"};
  size_t written = size_t(fprintf(f, "\r\n"));
  for (int n = 1; written < bytes; n++) {
    written += size_t(fprintf(f, "%d %d-DEC-2026 %s 10:%02d\r\nSubject of message %d\r\nFrom: MEMBER%d  To: ALL\r\n\r\n",
                              n, 1 + n % 28, topics[n % 4], n % 60, n, n % 97));
    for (int line = 0; line < 3 + n % 5; line++) {
      written += size_t(fprintf(f, "Line %d of the text of message %d, as a member might write it%s.\r\n", line, n,
                                n % 1000 == 0 && line == 1 ? ", a Zebra" : ""));
    }
    written += size_t(fprintf(f, "-*-\r\n\r\n"));
  }
  fclose(f);
}

struct Keys {
  Clock::time_point start, first, last;
  double worst, total;
  long count;
  bool paging;
  bool started;
};
Keys ks;

// The next key, and the time the one before took.
uint16_t next_key() {
  auto now = Clock::now();
  if (ks.started) {
    double s = std::chrono::duration<double>(now - ks.last).count();
    ks.worst = std::max(ks.worst, s);
    ks.total += s;
    ks.count++;
  }
  if (!ks.started) ks.first = now;
  ks.started = true;
  bool at_end = rd.next_start < 0 && rd.cur == int(rd.msgs.size());
  uint16_t key = ks.paging && !at_end ? 0x5100 : 0x011B;   // PgDn, else Esc
  ks.last = Clock::now();
  return key;
}

void reader_setup() {
  settings_load();
  field_set(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles", 19);
  cfg->SigCount = 1;
  current_sig = 0;
  video_reset();
  keyboard_set_headless(1);
  keyboard_set_end_handler(next_key);
  win_open(0, 0, 23, 79, "", kWinShown, 25, 80, 1, ' ');
}

double search_seconds(const char* file) {
  ks = Keys{};
  snprintf(reader_search_text, sizeof reader_search_text, "%s", "ZEBRA");
  auto t0 = Clock::now();
  reader_run(file, "PC Compatibles", 8, 0);
  return bench_seconds_since(t0);
}

double grep_seconds(const char* file) {
  return bench_command_seconds(std::string("grep -ci ").append(kWord).append(" ").append(file));
}

// The directory paged from the top to the end, in a child of its own so
// that its peak memory is its own.
struct Paging {
  double open_s, worst_s, mean_s;
  long keys, peak_kb;
};

Paging page_in_child(const char* file) {
  int fds[2];
  if (pipe(fds) != 0) exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    reader_setup();
    ks = Keys{};
    ks.paging = true;
    auto t0 = Clock::now();
    reader_run(file, "PC Compatibles", 100, 0);
    Paging p{std::chrono::duration<double>(ks.first - t0).count(), ks.worst, ks.count ? ks.total / double(ks.count) : 0, ks.count, 0};
    if (write(fds[1], &p, sizeof p) != long(sizeof p)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Paging p{};
  if (read(fds[0], &p, sizeof p) != long(sizeof p)) exit(1);
  close(fds[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) exit(1);
  p.peak_kb = use.ru_maxrss;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  auto [megabytes, small] = bench_sizes(argc, argv);
  if (!bench_enter()) return 1;
  make_forum("BIG.FRM", megabytes << 20);
  make_forum("SMALL.FRM", small << 20);
  reader_setup();

  // Both read a file the page cache holds; each the best of three rounds,
  // taken in turn, so that a busy machine weighs on both alike.
  grep_seconds("BIG.FRM");
  double grep_s = 1e9, search_s = 1e9;
  for (int round = 0; round < 3; round++) {
    grep_s = std::min(grep_s, grep_seconds("BIG.FRM"));
    search_s = std::min(search_s, search_seconds("BIG.FRM"));
  }
  Paging little = page_in_child("SMALL.FRM");
  Paging big = page_in_child("BIG.FRM");

  double ratio = search_s / grep_s;
  printf("forum file             %zu MB\n", megabytes);
  printf("keyword search         %.3f s (best of 3)\n", search_s);
  printf("grep -ci %s         %.3f s (best of 3)\n", kWord, grep_s);
  printf("search / grep          %.2f (aim: at most 2)\n", ratio);
  printf("directory opened       %.4f s\n", big.open_s);
  printf("paging to the end      %ld keys, %.5f s a key on average, %.5f s the slowest\n", big.keys, big.mean_s,
         big.worst_s);
  printf("slowest key / refresh  %.2f (aim: below 1; a refresh %.4f s)\n", big.worst_s / kRefresh, kRefresh);
  printf("peak memory, %3zu MB    %ld KB\n", small, little.peak_kb);
  printf("peak memory, %3zu MB    %ld KB (aim: within 1024 KB of the small file's; the block budget %ld KB)\n",
         megabytes, big.peak_kb, kDosMemoryDefault / 1024);
  bench_leave();
  bool memory_ok = big.peak_kb <= little.peak_kb + 1024;
  return ratio <= 2 && big.worst_s < kRefresh && memory_ok ? 0 : 2;
}
