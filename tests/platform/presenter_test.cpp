// The presenter on a terminal that writes into a file: what it sends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/presenter.h"
#include "platform/video.h"

namespace {

long size_of(FILE* f) {
  fflush(f);
  struct stat st;
  fstat(fileno(f), &st);
  return long(st.st_size);
}

}  // namespace

TEST(Presenter, NoColourMeansMonochrome) {
  EXPECT_EXIT(
      {
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        setenv("NO_COLOR", "1", 1);
        FILE* out = tmpfile();
        FILE* in = fopen("/dev/null", "r");
        video_reset();
        if (presenter_open(out, in, "xterm-256color") != 0) exit(2);
        video_write(3, 3, "grey", 0x70);   // black on light grey: reverse video
        video_write(4, 3, "blue", 0x1E);   // yellow on blue: reverse, bold
        presenter_flush();
        presenter_close();
        std::string sent(size_t(size_of(out)), 0);
        rewind(out);
        if (fread(sent.data(), 1, sent.size(), out) != sent.size()) exit(3);
        if (sent.find("\x1b[38;5") != std::string::npos || sent.find("\x1b[48;5") != std::string::npos) exit(4);
        if (sent.find(";7m") == std::string::npos && sent.find("[7m") == std::string::npos) exit(5);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Presenter, SendsNothingWhenNothingChangedAndOnlyTheChange) {
  EXPECT_EXIT(
      {
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        FILE* out = tmpfile();
        FILE* in = fopen("/dev/null", "r");
        video_reset();
        if (presenter_open(out, in, "xterm-256color") != 0) exit(2);
        video_write(0, 0, "first screen", 0x17);
        presenter_flush();
        long full = size_of(out);
        presenter_flush();
        presenter_flush();
        if (size_of(out) != full) exit(3);   // unchanged: not one byte
        video_put(10, 10, 'x', 0x70);
        presenter_flush();
        long change = size_of(out) - full;
        if (change <= 0 || change >= full) exit(4);   // one cell: far less than the screen
        presenter_close();
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
