// bench/session_reader_bench.cpp -- host text through the session reader:
// the online window, SESSION.TMP and a secondary capture, against `cat` of
// the same text into a file, measured in the same run.
//
// The line on the far side is an in-memory host that hands out the text as
// fast as the reader takes it; what is measured is the reader's own cost per
// byte (screen, line rules, both capture files).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "platform/video.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "terminal/online.h"

namespace {

std::string text;
size_t pos = 0;

int rx_ready() { return pos < text.size(); }
int get() { return static_cast<unsigned char>(text[pos++]); }
void put(int) {}
int carrier() { return 1; }
void nothing() {}

const HostLine kMemoryLine = {rx_ready, get, put, carrier, nothing, nothing, nothing};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string make_text(size_t bytes) {
  std::string out;
  const char* words[] = {"forum", "message", "QUORRA", "from:", "the", "catalog", "entry", "SIG"};
  unsigned seed = 7;
  while (out.size() < bytes) {
    std::string line;
    size_t len = 20 + (seed % 58);
    while (line.size() < len) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    out += line + "\r\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 16;
  char dir[] = "/tmp/orvik-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  text = make_text(megabytes << 20);

  // The peer: cat of the same text into a file.
  FILE* src = fopen("host.txt", "wb");
  fwrite(text.data(), 1, text.size(), src);
  fclose(src);
  auto t0 = std::chrono::steady_clock::now();
  if (system("cat host.txt > cat.out") != 0) return 1;
  double cat_s = seconds_since(t0);

  settings_load();
  video_reset();
  online_window_open();
  interp_reset();
  reader_reset();
  interp.automation_active = 3;
  interp.press_return_done = 1;
  reader.capture_limit = 0x7FFFFFFF;
  host_line_install(&kMemoryLine);
  session_capture_open();
  capture_open("X.TMP");

  char buf[kPassBuffer];
  t0 = std::chrono::steady_clock::now();
  while (pos < text.size()) host_read_line(40, buf, sizeof buf, nullptr, 0);
  session_capture_close();
  capture_close();
  double reader_s = seconds_since(t0);

  double mb = static_cast<double>(text.size()) / (1 << 20);
  double reader_rate = mb / reader_s, cat_rate = mb / cat_s;
  const double line_rate = 1.9 / 1024;   // 19200 bit/s in MB/s
  printf("host text            %.1f MB\n", mb);
  printf("reader+screen+2 caps %.1f MB/s\n", reader_rate);
  printf("cat to a file        %.1f MB/s\n", cat_rate);
  printf("reader / cat         %.3f\n", reader_rate / cat_rate);
  printf("reader / 19200 bit/s %.0f x (aim: 1000 x)\n", reader_rate / line_rate);
  if (chdir("/tmp") == 0) std::filesystem::remove_all(dir);
  return reader_rate / line_rate >= 1000 ? 0 : 2;
}
