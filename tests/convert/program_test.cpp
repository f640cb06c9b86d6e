// The converter as a program, and orvik started on what it wrote.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/convert/convert_fixture.h"

namespace {

int run_program(const std::string& command) {
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConvertTest, OrvikStartsOnTheConvertedFilesAndShowsTheSigs) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  write_product_dir(three_sigs(), three_sigs_forum());
  ASSERT_EQ(run_program(std::string(bin) + "/convert > convert.txt 2>&1"), 0) << read_file("convert.txt");
  EXPECT_NE(read_file("convert.txt").find("\nScanning SIG #3: Quiet Corner\n"), std::string::npos);

  write_file("keys.txt", "# the SIGS pull-down, then Quit\ns<Enter><Dump><Esc><F10>\n");
  ASSERT_EQ(run_program(std::string("ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ") + bin +
                        "/orvik > out.txt 2>&1"),
            0)
      << read_file("out.txt");
  std::string dump = read_file("dump.txt");
  for (const char* name : {"│ IBMPRO Forum │", "│ MACSIG       │", "│ Quiet Corner │"})
    EXPECT_NE(dump.find(name), std::string::npos) << name << "\n" << dump;
  EXPECT_EQ(read_file("SIGS.DAT").size(), 3u * 1104);
}

TEST_F(ConvertTest, ADamagedOrLaterFileEndsTheProgramWithCode10) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  write_product_dir(three_sigs(), three_sigs_forum());
  std::string forum = read_file("FORUM.DAT");
  forum[2048 + 4 + 4 + 2] = 0x7F;   // an index entry's record pointer points outside the file
  forum.replace(2048 + 6, 2, "\xFF\x7F");   // and the page claims too many entries
  write_file("FORUM.DAT", forum);
  EXPECT_EQ(run_program(std::string(bin) + "/convert > convert.txt 2>&1"), 10);
  EXPECT_NE(read_file("convert.txt").find("\nOpen Error #2 on File: FORUM.DAT\n"), std::string::npos)
      << read_file("convert.txt");
  EXPECT_FALSE(file_exists("ORVIK.CFG"));

  // A real file of a later version in FORUM.DAT's place.
  std::string later = std::string(ORVIK_BTR_FIXTURES) + "/MULTIACS.DAT";
  if (!fixture_exists(later)) GTEST_SKIP() << "no real files";
  write_file("FORUM.DAT", read_file(later));
  EXPECT_EQ(run_program(std::string(bin) + "/convert > convert.txt 2>&1"), 10);
  std::string out = read_file("convert.txt");
  EXPECT_NE(out.find("\nOpen Error #30 on File: FORUM.DAT\n"), std::string::npos) << out;
  EXPECT_NE(out.find("a file of a later version of the record manager (6.x)"), std::string::npos) << out;
  EXPECT_FALSE(file_exists("ORVIK.CFG"));
}

}  // namespace
