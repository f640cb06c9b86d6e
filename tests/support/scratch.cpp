// tests/support/scratch.cpp
#include "tests/support/scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_faults.h"

void ScratchDir::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  home_ = cwd;
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orvik-test-XXXXXX";
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  dir_ = templ;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void ScratchDir::TearDown() {
  faults_remove();   // a test that stopped halfway leaves no faults behind
  if (!home_.empty()) {
    EXPECT_EQ(chdir(home_.c_str()), 0);
  }
  // ORVIK_KEEP_SCRATCH=1 leaves the directory behind for a look afterwards.
  const char* keep = getenv("ORVIK_KEEP_SCRATCH");
  std::error_code ec;
  if (!dir_.empty() && !(keep && *keep == '1')) std::filesystem::remove_all(dir_, ec);
}

void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& name) { return std::filesystem::exists(name); }
