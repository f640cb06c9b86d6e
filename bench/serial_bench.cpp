// bench/serial_bench.cpp -- bytes per second through the serial driver and a
// line backend, against a plain copy of the same bytes over the same kind of
// connection, measured in the same run.
//
//   bench_serial [megabytes]
//
// Each row moves the bytes one way: the far end (a thread) writes or reads
// in 64 KB blocks; the near end is either plain read()/write() in 64 KB
// blocks, or the driver: com_get()/com_put() one byte at a time, or the
// block calls com_rx_peek()/com_rx_skip() and com_write() that the
// transfer engines use, over a socket pair (descriptor line) or TCP on
// 127.0.0.1 (the modem emulator, dialed with ATDT).  Every rate is the best of three runs.  The last row
// is a ZMODEM transfer between the sz and rz programs over a socket pair:
// the rate a transfer engine is held to.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/line.h"
#include "serial/com.h"
#include "serial/modem.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr size_t kBlock = 65536;

double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void far_write(int fd, size_t n) {
  std::string buf(kBlock, '\0');
  for (size_t i = 0; i < kBlock; i++) buf[i] = char(i * 31 + 7);
  size_t done = 0;
  while (done < n) {
    ssize_t k = write(fd, buf.data(), std::min(kBlock, n - done));
    if (k <= 0) break;
    done += size_t(k);
  }
}

size_t far_read(int fd, size_t n) {
  std::string buf(kBlock, '\0');
  size_t done = 0;
  while (done < n) {
    ssize_t k = read(fd, buf.data(), kBlock);
    if (k <= 0) break;
    done += size_t(k);
  }
  return done;
}

double plain_copy(size_t n) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
  double t0 = now_s();
  std::thread far(far_write, sv[1], n);
  far_read(sv[0], n);
  far.join();
  double t = now_s() - t0;
  close(sv[0]);
  close(sv[1]);
  return double(n) / t;
}

// The near end of a driver row: one byte per call, or the block calls
// com_rx_peek/com_rx_skip and com_write in runs of up to 64 KB.
double driver_receive(int far_fd, size_t n, bool blocks) {
  double t0 = now_s();
  std::thread far(far_write, far_fd, n);
  size_t got = 0;
  uint32_t sum = 0;
  while (got < n) {
    if (blocks) {
      const uint8_t* data;
      unsigned k = com_rx_peek(&data);
      if (k) sum += data[k - 1];
      com_rx_skip(k);
      got += k;
      continue;
    }
    if (!com_rx_ready()) continue;
    sum += uint32_t(com_get());
    got++;
  }
  far.join();
  double t = now_s() - t0;
  if (sum == 0) puts("(checksum 0)");
  return double(n) / t;
}

double driver_send(int far_fd, size_t n, bool blocks) {
  double t0 = now_s();
  std::atomic<bool> done{false};
  std::thread far([&] {
    far_read(far_fd, n);
    done = true;
  });
  static uint8_t buf[kBlock];
  for (size_t i = 0; i < kBlock; i++) buf[i] = uint8_t(i);
  if (blocks) {
    for (size_t at = 0; at < n; at += kBlock) com_write(buf, unsigned(std::min(kBlock, n - at)));
  } else {
    for (size_t i = 0; i < n; i++) com_put(int(i & 0xFF));
  }
  while (!done) com_tx_empty();   // keeps the line moving until the far end has it all
  far.join();
  return double(n) / (now_s() - t0);
}

struct Listener {
  int fd;
  int port;
};

Listener listen_loopback() {
  Listener l;
  l.fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(l.fd, 4);
  socklen_t len = sizeof a;
  getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &len);
  l.port = ntohs(a.sin_port);
  return l;
}

double plain_tcp_copy(size_t n) {
  Listener l = listen_loopback();
  int c = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(l.port));
  connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int s = accept(l.fd, nullptr, nullptr);
  double t0 = now_s();
  std::thread far(far_write, s, n);
  far_read(c, n);
  far.join();
  double t = now_s() - t0;
  close(s);
  close(c);
  close(l.fd);
  return double(n) / t;
}

// Dials the listener through the modem emulator; the far end's socket.
int modem_dial_loopback(const Listener& l) {
  char cmd[64];
  snprintf(cmd, sizeof cmd, "ATV1&C1&D2DT127.0.0.1:%d!", l.port);
  modem_send_string(cmd);
  std::string got;
  while (got.find("CONNECT") == std::string::npos || got.back() != '\n') {
    if (com_rx_ready()) got += char(com_get());
  }
  return accept(l.fd, nullptr, nullptr);
}

// sz to rz over a socket pair, n bytes in one file; bytes per second.
double lrzsz_rate(size_t n) {
  char dir[] = "/tmp/orvik-bench-XXXXXX";
  if (!mkdtemp(dir)) return 0;
  std::string src = std::string(dir) + "/send.bin";
  std::string into = std::string(dir) + "/in";
  mkdir(into.c_str(), 0700);
  FILE* f = fopen(src.c_str(), "wb");
  std::string block(kBlock, '\0');
  uint32_t x = 12345;
  for (size_t done = 0; done < n; done += kBlock) {
    for (char& c : block) c = char((x = x * 1103515245u + 12345u) >> 24);
    fwrite(block.data(), 1, std::min(kBlock, n - done), f);
  }
  fclose(f);
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
  double t0 = now_s();
  auto spawn = [](int fd, const char* cwd, const char* const* argv) {
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fd, 0);
      dup2(fd, 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(cwd) != 0) _exit(127);
      execvp(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    return pid;
  };
  const char* sz[] = {"sz", "-q", "-b", src.c_str(), nullptr};
  const char* rz[] = {"rz", "-q", "-b", "-y", nullptr};
  pid_t a = spawn(sv[0], dir, sz);
  pid_t b = spawn(sv[1], into.c_str(), rz);
  close(sv[0]);
  close(sv[1]);
  int st_a = 0, st_b = 0;
  waitpid(a, &st_a, 0);
  waitpid(b, &st_b, 0);
  double t = now_s() - t0;
  std::string got = into + "/send.bin";
  bool ok = WIFEXITED(st_b) && WEXITSTATUS(st_b) == 0;
  remove(got.c_str());
  rmdir(into.c_str());
  remove(src.c_str());
  rmdir(dir);
  return ok ? double(n) / t : 0;
}

// The best of three runs of a measurement.
template <typename F>
double best(F run) {
  double b = 0;
  for (int i = 0; i < 3; i++) b = std::max(b, run());
  return b;
}

void row(const char* what, double rate, double plain) {
  printf("%-34s %9.1f MB/s   %5.1f%% of the plain copy\n", what, rate / 1e6, 100.0 * rate / plain);
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? size_t(atoi(argv[1])) : 64;
  size_t n = mb << 20;
  double plain = best([&] { return plain_copy(n); });
  printf("%zu MB each way\n", mb);
  printf("%-34s %9.1f MB/s\n", "plain socket copy (64 KB blocks)", plain / 1e6);

  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
  line_bind_fds(1, sv[0], sv[0]);
  if (!com_install(0, 8192, 4096)) return 1;
  com_set_line(115200, 8, 0, 1);
  com_set_flow(0x11);
  row("driver com_get, socket pair", best([&] { return driver_receive(sv[1], n, false); }), plain);
  row("driver com_put, socket pair", best([&] { return driver_send(sv[1], n, false); }), plain);
  row("driver blocks in, socket pair", best([&] { return driver_receive(sv[1], n, true); }), plain);
  row("driver blocks out, socket pair", best([&] { return driver_send(sv[1], n, true); }), plain);
  com_remove(0);
  close(sv[0]);
  close(sv[1]);

  double tcp = best([&] { return plain_tcp_copy(n); });
  printf("%-34s %9.1f MB/s\n", "plain TCP copy on 127.0.0.1", tcp / 1e6);
  line_unbind(1);   // COM1 is the modem emulator again
  Listener l = listen_loopback();
  if (!com_install(0, 8192, 4096)) return 1;
  com_set_line(115200, 8, 0, 1);
  com_set_flow(0x11);
  int s = modem_dial_loopback(l);
  double mget = best([&] { return driver_receive(s, n, false); });
  double mput = best([&] { return driver_send(s, n, false); });
  double mread = best([&] { return driver_receive(s, n, true); });
  double mwrite = best([&] { return driver_send(s, n, true); });
  row("driver com_get, modem over TCP", mget, tcp);
  row("driver com_put, modem over TCP", mput, tcp);
  row("driver blocks in, modem over TCP", mread, tcp);
  row("driver blocks out, modem over TCP", mwrite, tcp);
  close(s);
  com_close_all();
  close(l.fd);

  double z = lrzsz_rate(n);
  if (z > 0) {
    printf("%-34s %9.1f MB/s\n", "sz to rz (ZMODEM), socket pair", z / 1e6);
    printf("modem line against sz to rz: com_get %.0f%%, com_put %.0f%%, blocks in %.0f%%, blocks out %.0f%%\n",
           100 * mget / z, 100 * mput / z, 100 * mread / z, 100 * mwrite / z);
  } else {
    puts("sz to rz: not measured (lrzsz missing or failed)");
  }
  return 0;
}
