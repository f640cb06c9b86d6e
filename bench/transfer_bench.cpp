// bench/transfer_bench.cpp -- xfer's ZMODEM and YMODEM against the lrzsz
// programs, measured in one run on the same links.
//
//   transfer_bench [BIN_DIR]      (BIN_DIR holds xfer; default: this program's own)
//
// 1. Socket pair, 20 MB: ZMODEM send (xfer -> rz) and receive (sz -> xfer)
//    as a ratio to sz -> rz (above 1.0: faster than lrzsz with itself),
//    with the program's own ZMODEM choices (a 1024-byte send window; a
//    receiver that has every control character escaped) and with lrzsz's
//    (xfer -w 0: streaming; xfer -n: no control-character escaping), which
//    shows what the engines and the line cost at equal protocol work.
// 2. A relay paced at 115200 bit/s (11520 characters a second): what share
//    of the line rate the file's bytes get, for ZMODEM and YMODEM-1K (the
//    batch protocol with 1024-byte blocks), both ways, beside lrzsz.
// Run it on a build without sanitizers.
#include <unistd.h>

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

double best_of(int n, const Run& r, const std::string& root, const std::string& file) {
  double best = -1;
  for (int i = 0; i < n; i++) {
    double t = timed(r, root, file, nullptr);
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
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
  Run ref{"sz -> rz", {"sz", "-y", "bench.bin"}, {"rz", "-y"}};
  std::vector<Run> pair_runs = {
      {"xfer -> rz", {"xfer", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"sz -> xfer", {"sz", "-y", "bench.bin"}, {"xfer", "receive", "4"}},
      {"xfer -w 0 -> rz", {"xfer", "-w", "0", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"sz -> xfer -n", {"sz", "-y", "bench.bin"}, {"xfer", "-n", "receive", "4"}},
  };
  double t_ref = best_of(3, ref, top + "/s", big);
  printf("Socket pair, ZMODEM, %zu MB (best of 3):\n", kBig >> 20);
  printf("  %-16s %7.2f s  %7.1f MB/s\n", ref.name, t_ref, kBig / 1e6 / t_ref);
  for (const Run& r : pair_runs) {
    double t = best_of(3, r, top + "/s", big);
    if (t < 0)
      printf("  %-16s failed\n", r.name);
    else
      printf("  %-16s %7.2f s  %7.1f MB/s  ratio %.2f\n", r.name, t, kBig / 1e6 / t, t_ref / t);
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
      {"ZMODEM  xfer -w 0 -> rz", {"xfer", "-w", "0", "send", "4", "bench.bin"}, {"rz", "-y"}},
      {"ZMODEM  sz -> xfer -n", {"sz", "-y", "bench.bin"}, {"xfer", "-n", "receive", "4"}},
      {"YMODEM  xfer -> rb", {"xfer", "send", "5", "bench.bin"}, {"rb", "-y"}},
      {"YMODEM  sb -> xfer", {"sb", "-y", "bench.bin"}, {"xfer", "receive", "5"}},
      {"YMODEM  sb -> rb", {"sb", "-y", "bench.bin"}, {"rb", "-y"}},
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
