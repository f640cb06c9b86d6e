// bench/bench_files.h -- what the benchmarks over large files share: the
// size asked for on the command line, a scratch directory, timing, and a
// command timed in the same run as a peer.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline double bench_seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The run's file size in megabytes (argument 1, default 50) and a tenth of
// it for the small file (at least 1).
struct BenchSizes {
  size_t big, small;
};
inline BenchSizes bench_sizes(int argc, char** argv) {
  size_t mb = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 50;
  return {mb, mb / 10 > 0 ? mb / 10 : 1};
}

// A fresh directory under /tmp, made the current one; removed by bench_leave.
inline char bench_dir[] = "/tmp/orvik-bench-XXXXXX";
inline bool bench_enter() { return mkdtemp(bench_dir) && chdir(bench_dir) == 0; }
inline void bench_leave() {
  if (chdir("/tmp") == 0) std::filesystem::remove_all(bench_dir);
}

// A shell command's time; its output goes to a file (not /dev/null, where
// grep stops at the first match).  The run ends when it fails.
inline double bench_command_seconds(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  if (system((command + " > bench.out").c_str()) != 0) exit(1);
  return bench_seconds_since(t0);
}
