// bench/vt_bench.cpp -- the VT100 emulator against the reference screen
// library on the same 50 MB stream, side by side in one run.
//
// The stream is the differential test's recorded host output (vttest's
// screens, a colour listing, an editor session) repeated to 50 MB.  Each
// side is given the whole stream: vt_feed byte by byte, the reference
// through its input call in 4 KB blocks as a terminal reads them.
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/video.h"
#include "vt/vt.h"

namespace {

constexpr size_t kStreamBytes = 50u << 20;
constexpr size_t kBlock = 4096;

const char* const kStreams[] = {"vttest_cursor.bin", "vttest_screen.bin", "vttest_charsets.bin",
                                "ls_colour.bin", "vim_session.bin"};

std::string recorded() {
  std::string all;
  for (const char* name : kStreams) {
    std::ifstream in(std::string(ORVIK_VT_STREAMS) + "/" + name, std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

void no_answer(int) {}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  std::string one = recorded();
  if (one.empty()) {
    fprintf(stderr, "vt_bench: no recorded streams in %s\n", ORVIK_VT_STREAMS);
    return 1;
  }
  std::string stream;
  stream.reserve(kStreamBytes + one.size());
  while (stream.size() < kStreamBytes) stream += one;

  video_reset();
  vt_set_send(no_answer);
  vt_prepare();
  auto t0 = std::chrono::steady_clock::now();
  for (unsigned char c : stream) vt_feed(c);
  double ours = seconds_since(t0);

  VTerm* vt = vterm_new(kVtLines, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  t0 = std::chrono::steady_clock::now();
  for (size_t at = 0; at < stream.size(); at += kBlock) {
    size_t n = stream.size() - at < kBlock ? stream.size() - at : kBlock;
    vterm_input_write(vt, stream.data() + at, n);
  }
  double theirs = seconds_since(t0);
  vterm_free(vt);

  double mb = double(stream.size()) / (1 << 20);
  printf("stream               %.1f MB\n", mb);
  printf("vt_feed              %.1f MB/s\n", mb / ours);
  printf("vterm_input_write    %.1f MB/s\n", mb / theirs);
  printf("vt_feed / reference  %.2f (aim: 1.0 or more)\n", theirs / ours);
  return 0;
}
