// tests/transfer/peers.h -- two transfer programs on the ends of a socket
// pair (optionally through a relay that corrupts, drops and paces bytes),
// each in a directory of its own, bounded in time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Side {
  std::vector<std::string> argv;   // argv[0] is looked up on PATH or is a path
  std::string dir;                 // working directory
};

struct RelayConfig {
  uint32_t seed = 1;               // the noise: the same seed, the same byte positions
  uint32_t corrupt_one_in = 0;     // 0: never
  uint32_t drop_one_in = 0;
  uint32_t bytes_per_second = 0;   // each direction; 0: unlimited
  uint64_t cut_after = 0;          // the link breaks after this many bytes; 0: never
};

struct RelayCounts {
  uint64_t bytes = 0, corrupted = 0, dropped = 0;
  uint64_t from[2] = {0, 0};   // bytes each side sent (a, b)
  std::string tail[2];         // the last bytes passed on from each side, after the noise
};

struct PairResult {
  int rc[2] = {-1, -1};            // exit codes; -1 when killed at the time-out
  double seconds = 0;
  RelayCounts relay;
  std::string log[2];              // each side's standard error
};

// Runs both sides until both end or timeout_s passes (then both are killed).
PairResult run_pair(const Side& a, const Side& b, int timeout_s, const RelayConfig* relay = nullptr);

// One side on a descriptor that the test itself drives.
int start_side(const Side& s, int fd, const std::string& log);   // pid
int finish_side(int pid, int timeout_s);                          // exit code, -1 killed

std::string xfer_path();                       // build/bin/xfer
std::string make_dir(const std::string& name); // a fresh directory under the current one
std::string random_bytes(size_t n, uint32_t seed);
std::string slurp(const std::string& path);
void spill(const std::string& path, const std::string& bytes);
