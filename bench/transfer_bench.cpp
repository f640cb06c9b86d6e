// bench/transfer_bench.cpp -- xfer's ZMODEM and YMODEM against the lrzsz
// programs, measured in one run on the same links.
//
//   transfer_bench [BIN_DIR]      (BIN_DIR holds xfer; default: this program's own)
//
// 1. Socket pair, 20 MB, three rounds of every run in turn, median (and
//    best) seconds: ZMODEM send (xfer -> rz) and receive (sz -> xfer) with
//    xfer's defaults (streaming, no control characters escaped) as a ratio
//    to sz -> rz (above 1.0: faster than lrzsz with itself), and with the
//    program's session choices (xfer -s: a 1024-byte send window; a
//    receiver that has every control character escaped).  A window lets
//    at most 1024 bytes go per round trip, so beside the send with -s goes
//    the ceiling that leaves (window / a socket round trip measured in the
//    same run) and the share of it reached.
// 2. A relay paced at 115200 bit/s (11520 characters a second): what share
//    of the line rate the file's bytes get, for ZMODEM and YMODEM-1K (the
//    batch protocol with 1024-byte blocks: sb -k), both ways, beside lrzsz.
// Run it on a build without sanitizers.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/transfer/peers.h"

namespace {

struct Run {
  const char* name;
  std::vector<std::string> sender, receiver;   // "xfer" is replaced by its path
};

std::string g_xfer;

std::vector<std::string> resolve(std::vector<std::string> argv) {
  if (argv[0] == "xfer") argv[0] = g_xfer;
  return argv;
}

// Seconds for one transfer of `file`, or -1 when it failed.
double timed(const Run& r, const std::string& root, const std::string& file, const RelayConfig* relay) {
  std::string a = root + "/a", b = root + "/b";
  std::string cmd = "rm -rf '" + root + "' && mkdir -p '" + a + "' '" + b + "' && cp '" + file +
                    "' '" + a + "/bench.bin'";
  if (system(cmd.c_str()) != 0) return -1;
  PairResult p = run_pair(Side{resolve(r.sender), a}, Side{resolve(r.receiver), b}, 600, relay);
  bool same = slurp(a + "/bench.bin") == slurp(b + "/bench.bin");
  return p.rc[0] == 0 && p.rc[1] == 0 && same ? p.seconds : -1;
}

// Microseconds for one byte to a child process on a socket pair and back:
// the median of many.
double round_trip_us() {
  int s[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0) return -1;
  constexpr int kRounds = 4000;
  pid_t pid = fork();
  if (pid == 0) {
    close(s[0]);
    char c;
    while (read(s[1], &c, 1) == 1 && write(s[1], &c, 1) == 1) {
    }
    _exit(0);
  }
  close(s[1]);
  std::vector<double> us;
  for (int i = 0; i < kRounds; i++) {
    auto t0 = std::chrono::steady_clock::now();
    char c = 'x';
    if (write(s[0], &c, 1) != 1 || read(s[0], &c, 1) != 1) break;
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  close(s[0]);
  waitpid(pid, nullptr, 0);
  if (us.empty()) return -1;
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  size_t slash = self.find_last_of('/');
  std::string bin = argc > 1 ? argv[1] : slash == std::string::npos ? "." : self.substr(0, slash);
  // The peers run in directories of their own: the path must not be relative.
  char real[4096];
  g_xfer = (realpath(bin.c_str(), real) ? std::string(real) : bin) + "/xfer";
  if (access(g_xfer.c_str(), X_OK) != 0) {
    fprintf(stderr, "transfer_bench: no xfer in %s\n", bin.c_str());
    return 2;
  }
  char tmpl[] = "/tmp/orvik-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  std::string top = tmpl;

  const size_t kBig = 20u << 20;
  std::string big = top + "/big.bin";
  spill(big, random_bytes(kBig, 20));
  // The first run is the reference; the session send is the one a window bounds.
  std::vector<Run> pair_runs = {
      {"sz -> rz", {"sz", "-y", "bench.bin"}, {"rz", "-y"}},
      {"xfer -> rz", {"xfer", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"sz -> xfer", {"sz", "-y", "bench.bin"}, {"xfer", "receive", "4"}},
      {"xfer -s -> rz", {"xfer", "-s", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"sz -> xfer -s", {"sz", "-y", "bench.bin"}, {"xfer", "-s", "receive", "4"}},
  };
  constexpr size_t kSessionSend = 3;
  constexpr int kRounds = 3;
  constexpr double kWindow = 1024;
  double rtt = round_trip_us();
  std::vector<std::vector<double>> times(pair_runs.size());
  for (int round = 0; round < kRounds; round++)
    for (size_t i = 0; i < pair_runs.size(); i++) times[i].push_back(timed(pair_runs[i], top + "/s", big, nullptr));
  printf("Socket round trip, 1 byte each way: %.1f us (median of 4000)\n", rtt);
  printf("Socket pair, ZMODEM, %zu MB, median (best) of %d, rounds in turn:\n", kBig >> 20, kRounds);
  double t_ref = median(times[0]);
  for (size_t i = 0; i < pair_runs.size(); i++) {
    const char* name = pair_runs[i].name;
    if (*std::min_element(times[i].begin(), times[i].end()) < 0) {
      printf("  %-14s failed\n", name);
      continue;
    }
    double t = median(times[i]), best = *std::min_element(times[i].begin(), times[i].end());
    double rate = kBig / 1e6 / t;
    printf("  %-14s %6.2f s (%.2f)  %6.1f MB/s", name, t, best, rate);
    if (i > 0) printf("  ratio %.2f", t_ref / t);
    if (i == kSessionSend && rtt > 0) {
      double ceiling = kWindow / rtt;   // bytes per microsecond = MB/s
      printf("  window ceiling %.1f MB/s (%.0f B / %.1f us), %.0f%% of it", ceiling, kWindow, rtt,
             100 * rate / ceiling);
    }
    printf("\n");
  }

  const size_t kPaced = 256u << 10;
  const double kCps = 11520;
  std::string paced = top + "/paced.bin";
  spill(paced, random_bytes(kPaced, 21));
  std::string text_file = top + "/paced.txt";
  {
    std::string t;
    while (t.size() < kPaced) t += "The quick brown fox jumps over the lazy dog, again and again.\r\n";
    t.resize(kPaced);
    spill(text_file, t);
  }
  std::vector<Run> runs = {
      {"ZMODEM  xfer -> rz", {"xfer", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"ZMODEM  sz -> xfer", {"sz", "-y", "bench.bin"}, {"xfer", "receive", "4"}},
      {"ZMODEM  sz -> rz", {"sz", "-y", "bench.bin"}, {"rz", "-y"}},
      {"ZMODEM  xfer -s -> rz", {"xfer", "-s", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"ZMODEM  sz -> xfer -s", {"sz", "-y", "bench.bin"}, {"xfer", "-s", "receive", "4"}},
      {"YMODEM  xfer -> rb", {"xfer", "send", "5", "bench.bin"}, {"rb", "-y"}},
      {"YMODEM  sb -> xfer", {"sb", "-k", "-y", "bench.bin"}, {"xfer", "receive", "5"}},
      {"YMODEM  sb -> rb", {"sb", "-k", "-y", "bench.bin"}, {"rb", "-y"}},
      {"YMODEM  xfer -> xfer", {"xfer", "send", "5", "bench.bin"}, {"xfer", "receive", "5"}},
  };
  RelayConfig line;
  line.bytes_per_second = uint32_t(kCps);
  for (int pass = 0; pass < 2; pass++) {
    const std::string& file = pass == 0 ? paced : text_file;
    std::vector<double> t(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); i++)
      threads.emplace_back([&, i] { t[i] = timed(runs[i], top + "/p" + std::to_string(i), file, &line); });
    for (auto& th : threads) th.join();
    printf("\nRelay at 115200 bit/s, %zu KB of %s data, share of the line rate:\n", kPaced >> 10,
           pass == 0 ? "random" : "text");
    for (size_t i = 0; i < runs.size(); i++) {
      if (t[i] < 0)
        printf("  %-24s failed\n", runs[i].name);
      else
        printf("  %-24s %6.1f s  %5.1f%%\n", runs[i].name, t[i], 100.0 * kPaced / (t[i] * kCps));
    }
  }
  std::string cleanup = "rm -rf '" + top + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}
