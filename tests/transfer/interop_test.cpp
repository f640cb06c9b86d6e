// tests/transfer/interop_test.cpp -- xfer against the lrzsz programs over
// socket pairs, both directions, files of awkward sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch.h"
#include "tests/transfer/peers.h"

namespace {

constexpr size_t kSizes[] = {0, 1, 127, 128, 129, 1023, 1024, 1025, 100 * 1024, 5 * 1024 * 1024};

std::string name_for(size_t size) {
  char name[32];
  snprintf(name, sizeof name, "f%zu.bin", size);
  return name;
}

// XMODEM pads the last block with 0x1A; what arrives is the data and padding.
::testing::AssertionResult padded_copy(const std::string& got, const std::string& want) {
  if (got.size() < want.size() || got.compare(0, want.size(), want) != 0)
    return ::testing::AssertionFailure() << "data differs (got " << got.size() << " bytes, want "
                                         << want.size() << ")";
  if (got.size() % 128 != 0 || got.size() - want.size() >= 1024)
    return ::testing::AssertionFailure() << "odd length " << got.size();
  for (size_t i = want.size(); i < got.size(); i++)
    if (got[i] != 0x1A) return ::testing::AssertionFailure() << "padding byte " << i;
  return ::testing::AssertionSuccess();
}

struct XCase {
  int code;
  bool we_send;
  size_t size;
};

void PrintTo(const XCase& c, std::ostream* os) {
  *os << "code " << c.code << (c.we_send ? " send " : " receive ") << c.size;
}

std::string case_name(const ::testing::TestParamInfo<XCase>& info) {
  return "code" + std::to_string(info.param.code) + (info.param.we_send ? "_send_" : "_receive_") +
         std::to_string(info.param.size);
}

std::vector<XCase> xmodem_cases() {
  std::vector<XCase> v;
  for (int code : {0, 1, 2})
    for (bool send : {true, false})
      for (size_t size : kSizes) v.push_back({code, send, size});
  return v;
}

class XmodemInterop : public ScratchDir, public ::testing::WithParamInterface<XCase> {};

TEST_P(XmodemInterop, FileArrives) {
  const XCase& c = GetParam();
  std::string a = make_dir("a"), b = make_dir("b");
  std::string data = random_bytes(c.size, uint32_t(c.size) + 7);
  std::string name = name_for(c.size);
  Side ours, theirs;
  PairResult r;
  if (c.we_send) {
    spill(a + "/" + name, data);
    ours = {{xfer_path(), "send", std::to_string(c.code), name}, a};
    theirs = {c.code == 0 ? std::vector<std::string>{"rx", "-y", "out.bin"}
                          : std::vector<std::string>{"rx", "-y", "-c", "out.bin"},
              b};
    r = run_pair(ours, theirs, 100);
  } else {
    spill(b + "/" + name, data);
    theirs = {c.code == 2 ? std::vector<std::string>{"sx", "-k", name}
                          : std::vector<std::string>{"sx", name},
              b};
    ours = {{xfer_path(), "receive", std::to_string(c.code), "out.bin"}, a};
    r = run_pair(ours, theirs, 100);
  }
  std::string out = slurp((c.we_send ? b : a) + "/out.bin");
  if (c.size == 0) {
    // An empty file is a lone EOT: nothing to keep.
    EXPECT_TRUE(out.empty());
    return;
  }
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_EQ(r.rc[1], 0) << r.log[1];
  EXPECT_TRUE(padded_copy(out, data));
}

INSTANTIATE_TEST_SUITE_P(Sizes, XmodemInterop, ::testing::ValuesIn(xmodem_cases()), case_name);

// The batch protocols carry names and lengths: every file arrives exact.
class BatchInterop : public ScratchDir, public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  void run_batch(int code, bool we_send) {
    std::string a = make_dir("a"), b = make_dir("b");
    std::string from = we_send ? a : b, to = we_send ? b : a;
    std::vector<std::string> names;
    for (size_t size : kSizes) {
      spill(from + "/" + name_for(size), random_bytes(size, uint32_t(size) * 3 + 1));
      names.push_back(name_for(size));
    }
    Side ours, theirs;
    if (we_send) {
      ours = {{xfer_path(), "send", std::to_string(code)}, a};
      ours.argv.insert(ours.argv.end(), names.begin(), names.end());
      theirs = {{code == 4 ? "rz" : "rb", "-y"}, b};
    } else {
      theirs = {{code == 4 ? "sz" : "sb", "-y"}, b};
      theirs.argv.insert(theirs.argv.end(), names.begin(), names.end());
      ours = {{xfer_path(), "receive", std::to_string(code)}, a};
    }
    PairResult r = run_pair(ours, theirs, 100);
    EXPECT_EQ(r.rc[0], 0) << r.log[0];
    EXPECT_EQ(r.rc[1], 0) << r.log[1];
    for (const std::string& n : names) {
      ASSERT_TRUE(std::filesystem::exists(to + "/" + n)) << n;
      EXPECT_TRUE(slurp(to + "/" + n) == slurp(from + "/" + n)) << n;
    }
  }
};

TEST_P(BatchInterop, EveryFileArrivesExact) {
  run_batch(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchInterop,
                         ::testing::Combine(::testing::Values(4, 5), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == 4 ? "zmodem" : "ymodem") +
                                  (std::get<1>(info.param) ? "_send" : "_receive");
                         });

// Our YMODEM receiver asks for the next file as soon as it has
// acknowledged the end of one; our sender keeps that start for the next
// file instead of discarding it with the pending input, so the receiver
// never has to ask again after its 10-second wait.
TEST_F(ScratchDir, YmodemBatchBetweenOurOwnEndsNeedsNoSecondAsk) {
  std::string a = make_dir("a"), b = make_dir("b");
  spill(a + "/one.bin", random_bytes(3000, 5));
  spill(a + "/two.bin", random_bytes(700, 6));
  PairResult r = run_pair({{xfer_path(), "-v", "send", "5", "one.bin", "two.bin"}, a},
                          {{xfer_path(), "-v", "receive", "5"}, b}, 60);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_EQ(r.rc[1], 0) << r.log[1];
  EXPECT_TRUE(slurp(b + "/one.bin") == slurp(a + "/one.bin"));
  EXPECT_TRUE(slurp(b + "/two.bin") == slurp(a + "/two.bin"));
  EXPECT_EQ(r.log[1].find("Time"), std::string::npos) << r.log[1];
}

// With lrzsz's own ZMODEM habits (streaming without a window; no
// control-character escaping asked) the engines still carry a file exact.
TEST_F(ScratchDir, ZmodemWithLrzszHabitsBothWays) {
  std::string a = make_dir("a"), b = make_dir("b");
  std::string data = random_bytes(300000, 9);
  spill(a + "/out.bin", data);
  spill(b + "/in.bin", data);
  PairResult s = run_pair({{xfer_path(), "-w", "0", "send", "4", "out.bin"}, a}, {{"rz", "-y"}, b}, 60);
  EXPECT_EQ(s.rc[0], 0) << s.log[0];
  EXPECT_TRUE(slurp(b + "/out.bin") == data);
  PairResult r = run_pair({{xfer_path(), "-n", "receive", "4"}, a}, {{"sz", "-y", "in.bin"}, b}, 60);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_TRUE(slurp(a + "/in.bin") == data);
}

// xfer's own ZMODEM choices against lrzsz, seen in what the lrzsz side puts
// on the line per byte of the file.  By default the sender streams (the
// receiver answers only around the file, never per subpacket) and the
// receiver asks for no control characters escaped; -s rehearses the
// program's session choices (a ZACK for every quarter of a 1024-byte
// window; every control character escaped, a quarter of random data), and
// -w and -n still change one of them.
struct Choice {
  const char* name;
  std::vector<std::string> options;   // xfer's, before the direction
  bool we_send;
  double low, high;                   // lrzsz's bytes per byte of the file
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class XferChoices : public ScratchDir, public ::testing::WithParamInterface<Choice> {};

TEST_P(XferChoices, ShowOnTheLineAndTheFileArrives) {
  const Choice& c = GetParam();
  const size_t size = 1 << 20;
  std::string a = make_dir("a"), b = make_dir("b");
  std::string data = random_bytes(size, 31);
  spill((c.we_send ? a : b) + "/f.bin", data);
  Side ours{{xfer_path()}, a};
  ours.argv.insert(ours.argv.end(), c.options.begin(), c.options.end());
  for (const char* w : {c.we_send ? "send" : "receive", "4"}) ours.argv.push_back(w);
  if (c.we_send) ours.argv.push_back("f.bin");
  Side theirs{c.we_send ? std::vector<std::string>{"rz", "-y"}
                        : std::vector<std::string>{"sz", "-y", "f.bin"},
              b};
  RelayConfig clean;
  PairResult r = run_pair(ours, theirs, 60, &clean);
  EXPECT_EQ(r.rc[0], 0) << r.log[0];
  EXPECT_EQ(r.rc[1], 0) << r.log[1];
  EXPECT_TRUE(slurp((c.we_send ? b : a) + "/f.bin") == data);
  double per_byte = double(r.relay.from[1]) / size;
  EXPECT_GE(per_byte, c.low);
  EXPECT_LE(per_byte, c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Zmodem, XferChoices,
    ::testing::Values(Choice{"defaults_send", {}, true, 0, 0.005},
                      Choice{"session_send", {"-s"}, true, 0.05, 0.2},
                      Choice{"session_window_4096_send", {"-s", "-w", "4096"}, true, 0.01, 0.04},
                      Choice{"defaults_receive", {}, false, 1.0, 1.06},
                      Choice{"session_receive", {"-s"}, false, 1.2, 1.35},
                      Choice{"session_unescaped_receive", {"-s", "-n"}, false, 1.0, 1.06}),
    [](const auto& info) { return std::string(info.param.name); });

// xfer's standard error for a send to rz: what a terminal shows, or "" when
// it is a file.
std::string xfer_stderr(const std::string& dir, const std::vector<std::string>& options, bool tty) {
  int master = -1, keep = -1;
  std::string err = dir + "/err.txt";
  if (tty) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
    err = ptsname(master);
    keep = open(err.c_str(), O_RDWR | O_NOCTTY);   // no hang-up when xfer ends
  }
  std::string a = dir + "/a", b = dir + "/b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  spill(a + "/f.bin", random_bytes(1 << 20, 8));
  Side ours{{xfer_path()}, a};
  ours.argv.insert(ours.argv.end(), options.begin(), options.end());
  for (const char* w : {"send", "4", "f.bin"}) ours.argv.push_back(w);
  int s[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0) return "no socket pair";
  int pid_ours = start_side(ours, s[0], err);
  int pid_theirs = start_side({{"rz", "-y"}, b}, s[1], dir + "/rz.log");
  close(s[0]);
  close(s[1]);
  std::string text = finish_side(pid_ours, 30) == 0 && finish_side(pid_theirs, 30) == 0 ? "" : "failed: ";
  if (!tty) return text + slurp(err);
  // The terminal passes on what xfer wrote before a mark of ours.
  const std::string mark = "<end>";
  if (write(keep, mark.data(), mark.size()) != ssize_t(mark.size())) return "no mark";
  pollfd p{master, POLLIN, 0};
  char buf[4096];
  while (text.size() < mark.size() || text.compare(text.size() - mark.size(), mark.size(), mark) != 0) {
    ssize_t n = poll(&p, 1, 10000) == 1 ? read(master, buf, sizeof buf) : -1;
    if (n <= 0) return text + " (no mark)";
    text.append(buf, size_t(n));
  }
  text.resize(text.size() - mark.size());
  close(keep);
  close(master);
  return text;
}

// A progress line on a terminal, redrawn in place, ending in the finished
// figures; nothing with -q, nor when standard error is not a terminal.
TEST_F(ScratchDir, XferProgressLineOnlyOnATerminal) {
  std::string shown = xfer_stderr(make_dir("tty"), {}, true);
  size_t last = shown.rfind('\r', shown.size() > 2 ? shown.size() - 3 : 0);
  ASSERT_NE(last, std::string::npos) << shown;
  const std::string done = "\rf.bin  1.0 MB/1.0 MB  100%  ";
  EXPECT_EQ(shown.compare(last, done.size(), done), 0) << shown;
  EXPECT_NE(shown.find(" MB/s  ", last), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");   // the terminal's line end
  EXPECT_EQ(xfer_stderr(make_dir("quiet"), {"-q"}, true), "");
  EXPECT_EQ(xfer_stderr(make_dir("file"), {}, false), "");
}

// Wrong options end with the usage text on standard error and exit code 2.
TEST_F(ScratchDir, XferRejectsWrongOptions) {
  spill("f.bin", "x");
  const char* const cases[] = {
      "-w send 4 f.bin", "-w -1 send 4 f.bin", "-w 40000 send 4 f.bin", "-w 12x send 4 f.bin",
      "-x send 4 f.bin", "send 9 f.bin",       "bogus 4",               "-n",
      "-q -v send 4 f.bin",
  };
  for (const char* args : cases) {
    std::string cmd = "'";
    cmd += xfer_path() + "' " + args + " </dev/null >/dev/null 2>err.txt";
    int st = system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << args;
    EXPECT_NE(slurp("err.txt").find("usage: xfer"), std::string::npos) << args;
  }
  // A receive into a folder that is not there says so, before any transfer.
  const char* const missing[][2] = {
      {"receive 4 nowhere", "nowhere"}, {"receive 5 nowhere/", "nowhere/"}, {"receive 1 nowhere/f.txt", "nowhere"},
  };
  for (const auto& c : missing) {
    std::string cmd = "'";
    cmd += xfer_path() + "' " + c[0] + " </dev/null >/dev/null 2>err.txt";
    int st = system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << c[0];
    EXPECT_EQ(slurp("err.txt"), std::string("xfer: ") + c[1] + ": no such directory\n") << c[0];
  }
}

}  // namespace
