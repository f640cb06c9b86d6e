// The shell as a whole program, headless, driven by a key file.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/shell/shell_fixture.h"

TEST_F(ShellTest, HeadlessRunFromAnEmptyDirectory) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  write_file("keys.txt",
             "# the first-time settings, then the Email Master Switch off, then Quit\n"
             "Mary Major<Enter>mary<Enter>hidden<Enter><Enter>5550100<Enter>0<Enter><Enter>\n"
             "ATDT<Enter>/home/mary/<Enter><Dump>\n"
             "c<Down><Down><Down><Down><Down><Enter><Dump><F10>\n");
  std::string cmd = std::string("ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ") + bin +
                    "/orvik > out.txt 2>&1";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file("out.txt");
  std::string cfgfile = read_file("ORVIK.CFG");
  ASSERT_EQ(cfgfile.size(), 1536u);
  EXPECT_EQ(cfgfile.substr(0, 5), std::string("MARY\0", 5));
  EXPECT_EQ(cfgfile.substr(1402, 11), std::string("/HOME/MARY\0", 11));
  EXPECT_EQ(uint8_t(cfgfile[202]), 2);                 // CommPort 0 became 2
  EXPECT_EQ(uint8_t(cfgfile[1102]) & 0x07, 0);         // the mail switches off, saved
  std::string dump = read_file("dump.txt");
  EXPECT_NE(dump.find("Communications"), std::string::npos);
  EXPECT_NE(dump.find("Email Master Switch"), std::string::npos);
}

TEST_F(ShellTest, BadKeyFileIsReportedAndTheRunStillEndsCleanly) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  write_file("keys.txt", "Mary<Enter><NoSuchKey>\n");
  std::string cmd = std::string("ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ") + bin + "/orvik > out.txt 2>&1";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string out = read_file("out.txt");
  EXPECT_NE(out.find("the key file keys.txt is missing or holds an unknown <key>"), std::string::npos) << out;
}

TEST_F(ShellTest, HeadlessRunEndsCleanlyWhenTheKeysRunOut) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  std::string cmd = std::string("ORVIK_HEADLESS=1 ") + bin + "/orvik < /dev/null > out.txt 2>&1";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read_file("out.txt").find("no more keys"), std::string::npos);
  EXPECT_EQ(read_file("ORVIK.CFG").substr(0, 1), std::string(1, '\0'));   // nothing accepted
}
