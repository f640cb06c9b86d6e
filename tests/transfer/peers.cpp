// tests/transfer/peers.cpp
#include "tests/transfer/peers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t spawn(const Side& s, int fd, const std::string& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (chdir(s.dir.c_str()) != 0) _exit(126);
  dup2(fd, 0);
  dup2(fd, 1);
  int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err >= 0) dup2(err, 2);
  for (int i = 3; i < 256; i++) close(i);
  std::vector<char*> argv;
  for (const std::string& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Moves bytes both ways between a and b until both sides have closed.
void relay_loop(int a, int b, RelayConfig cfg, RelayCounts* counts, volatile bool* stop) {
  constexpr size_t kHold = 4096;   // bytes held per direction before reading stops
  constexpr size_t kTail = 65536;  // bytes kept of each direction, to look at after a failure
  // One generator per direction: the noise falls on the same byte positions
  // of each direction whenever the seed is the same.
  std::mt19937 rngs[2] = {std::mt19937(cfg.seed), std::mt19937(cfg.seed ^ 0x5bd1e995u)};
  int fds[2] = {a, b};
  bool reading[2] = {true, true};
  bool shut[2] = {false, false};
  double credit[2] = {0, 0};
  double last = now_s();
  std::string pending[2];   // bytes read from side i, waiting to go to the other side
  while (!*stop && !(shut[0] && shut[1])) {
    if (cfg.cut_after && counts->bytes >= cfg.cut_after) {
      shutdown(a, SHUT_RDWR);
      shutdown(b, SHUT_RDWR);
      break;
    }
    double t = now_s();
    for (int i = 0; i < 2; i++) {
      credit[i] += (t - last) * cfg.bytes_per_second;
      if (credit[i] > 64) credit[i] = 64;
    }
    last = t;
    pollfd p[2];
    for (int i = 0; i < 2; i++) {
      p[i].fd = fds[i];
      p[i].events = short((reading[i] && pending[i].size() < kHold ? POLLIN : 0) |
                          (pending[1 - i].empty() ? 0 : POLLOUT));
    }
    poll(p, 2, cfg.bytes_per_second ? 1 : 50);
    for (int i = 0; i < 2; i++) {
      if (!reading[i] || pending[i].size() >= kHold || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char buf[65536];
      ssize_t n = read(fds[i], buf, sizeof buf);
      if (n <= 0) {
        reading[i] = false;
        continue;
      }
      counts->from[i] += uint64_t(n);
      std::mt19937& rng = rngs[i];
      for (ssize_t k = 0; k < n; k++) {
        counts->bytes++;
        if (cfg.drop_one_in && rng() % cfg.drop_one_in == 0) {
          counts->dropped++;
          continue;
        }
        char c = buf[k];
        if (cfg.corrupt_one_in && rng() % cfg.corrupt_one_in == 0) {
          c = char(c ^ char(1 + rng() % 255));
          counts->corrupted++;
        }
        pending[i] += c;
        counts->tail[i] += c;
      }
      if (counts->tail[i].size() > 2 * kTail) counts->tail[i].erase(0, counts->tail[i].size() - kTail);
    }
    for (int i = 0; i < 2; i++) {
      std::string& q = pending[i];
      if (!q.empty()) {
        size_t want = q.size();
        if (cfg.bytes_per_second) want = std::min(want, size_t(credit[i]));
        if (want > 0) {
          ssize_t n = send(fds[1 - i], q.data(), want, MSG_DONTWAIT | MSG_NOSIGNAL);
          if (n > 0) {
            q.erase(0, size_t(n));
            credit[i] -= double(n);
          } else if (n < 0 && errno != EAGAIN) {
            q.clear();
          }
        }
      }
      if (!reading[i] && q.empty() && !shut[i]) {
        shutdown(fds[1 - i], SHUT_WR);
        shut[i] = true;
      }
    }
  }
}

}  // namespace

PairResult run_pair(const Side& a, const Side& b, int timeout_s, const RelayConfig* relay) {
  PairResult r;
  int s[2], t[2] = {-1, -1};
  socketpair(AF_UNIX, SOCK_STREAM, 0, s);
  if (relay) {
    // A serial line holds few bytes in flight: keep the buffers small.
    socketpair(AF_UNIX, SOCK_STREAM, 0, t);
    int small = 4096;
    for (int fd : {s[0], s[1], t[0], t[1]}) {
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
  }
  std::string logs[2] = {a.dir + "/../" + "side_a.log", b.dir + "/../" + "side_b.log"};
  double start = now_s();
  pid_t pa = spawn(a, s[0], logs[0]);
  pid_t pb = spawn(b, relay ? t[1] : s[1], logs[1]);
  close(s[0]);
  if (relay) close(t[1]);
  volatile bool stop = false;
  std::thread relay_thread;
  if (relay) {
    relay_thread = std::thread(relay_loop, s[1], t[0], *relay, &r.relay, &stop);
  } else {
    close(s[1]);
  }
  pid_t pids[2] = {pa, pb};
  int left = 2;
  while (left > 0) {
    for (int i = 0; i < 2; i++) {
      if (pids[i] <= 0) continue;
      int st;
      if (waitpid(pids[i], &st, WNOHANG) == pids[i]) {
        r.rc[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        pids[i] = 0;
        left--;
      }
    }
    if (left == 0) break;
    if (now_s() - start > timeout_s) {
      for (int i = 0; i < 2; i++)
        if (pids[i] > 0) {
          kill(-pids[i], SIGKILL);
          waitpid(pids[i], nullptr, 0);
          r.rc[i] = -1;
        }
      break;
    }
    usleep(2000);
  }
  r.seconds = now_s() - start;
  stop = true;
  if (relay) {
    relay_thread.join();
    close(s[1]);
    close(t[0]);
  }
  for (int i = 0; i < 2; i++) r.log[i] = slurp(logs[i]);
  return r;
}

int start_side(const Side& s, int fd, const std::string& log) { return spawn(s, fd, log); }

int finish_side(int pid, int timeout_s) {
  double start = now_s();
  for (;;) {
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (now_s() - start > timeout_s) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    usleep(2000);
  }
}

std::string xfer_path() {
  const char* bin = getenv("ORVIK_BIN");
  return std::string(bin ? bin : ".") + "/xfer";
}

std::string make_dir(const std::string& name) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return name;
  std::string path = std::string(cwd) + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = char(rng());
  return s;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spill(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}
