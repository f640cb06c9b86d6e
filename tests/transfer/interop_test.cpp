// tests/transfer/interop_test.cpp -- xfer against the lrzsz programs over
// socket pairs, both directions, files of awkward sizes.
#include <gtest/gtest.h>

#include <cstdio>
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
  PairResult r = run_pair({{xfer_path(), "send", "5", "one.bin", "two.bin"}, a},
                          {{xfer_path(), "receive", "5"}, b}, 60);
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

// Wrong options end with the usage text on standard error and exit code 2.
TEST_F(ScratchDir, XferRejectsWrongOptions) {
  spill("f.bin", "x");
  const char* const cases[] = {
      "-w send 4 f.bin", "-w -1 send 4 f.bin", "-w 40000 send 4 f.bin", "-w 12x send 4 f.bin",
      "-q send 4 f.bin", "send 9 f.bin",       "bogus 4",               "-n",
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
