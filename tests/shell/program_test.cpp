// The shell as a whole program, headless, driven by a key file.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings.h"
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

TEST_F(ShellTest, HeadlessRunAddsAndDeletesSigs) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  std::string run = std::string("ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ") + bin +
                    "/orvik > out.txt 2>&1";
  write_file("keys.txt",
             "# the first-time settings\n"
             "Mary Major<Enter>mary<Enter>hidden<Enter><Enter>5550100<Enter>0<Enter><Enter>ATDT<Enter><Enter>\n"
             "# Utilities, Add New SIG: a CUSTOM location; then one left where Esc puts it\n"
             "uaIBMPRO Forum<Enter><Down><Down><Down><Down><Down><Down><Enter>\n"
             "uaMACSIG<Enter><Esc>\n"
             "# SIGS, MACSIG, its options: Scheduled off\n"
             "s<Enter><Down><Enter><Dump>o<Enter><Esc><Esc><Esc><F10>\n");
  int status = system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << read_file("out.txt");
  auto int16_at = [](const std::string& f, size_t at) { return int(uint8_t(f[at]) | uint8_t(f[at + 1]) << 8); };
  std::string cfgfile = read_file("ORVIK.CFG");
  ASSERT_EQ(cfgfile.size(), 1536u);
  EXPECT_EQ(int16_at(cfgfile, 204), 2);                                    // SigCount
  EXPECT_EQ(cfgfile.substr(206, 13), std::string("IBMPRO Forum\0", 13));    // SigName
  EXPECT_EQ(cfgfile.substr(226, 7), std::string("MACSIG\0", 7));
  EXPECT_EQ(int16_at(cfgfile, 1152), 0xBF);                                // SigFlags
  EXPECT_EQ(int16_at(cfgfile, 1154), 0xBD);                                // not scheduled
  EXPECT_EQ(cfgfile.substr(1274, 4), std::string("OTH\0", 4));             // SigCode
  EXPECT_EQ(cfgfile.substr(1278, 4), std::string("GRO\0", 4));
  std::string sigs = read_file("SIGS.DAT");
  ASSERT_EQ(sigs.size(), 2u * 1104);
  EXPECT_EQ(int16_at(sigs, 0), 0);                                         // sig_number
  EXPECT_EQ(sigs.substr(4, 13), std::string("IBMPRO Forum\0", 13));
  EXPECT_EQ(sigs.substr(68, 8), std::string("GRO CUS\0", 8));              // menu_words
  EXPECT_EQ(int16_at(sigs, 1104), 1);
  EXPECT_EQ(sigs.substr(1104 + 4, 7), std::string("MACSIG\0", 7));
  EXPECT_EQ(sigs[1104 + 68], '\0');
  std::string dump = read_file("dump.txt");
  EXPECT_NE(dump.find("MACSIG"), std::string::npos);   // the SIG menu's title

  write_file("keys.txt",
             "# Utilities, Delete SIG: IBMPRO Forum; then the SIGS pull-down\n"
             "u<End><Up><Enter><Enter>s<Enter><Dump><Esc><F10>\n");
  remove("dump.txt");
  status = system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << read_file("out.txt");
  cfgfile = read_file("ORVIK.CFG");
  EXPECT_EQ(int16_at(cfgfile, 204), 1);
  EXPECT_EQ(cfgfile.substr(206, 7), std::string("MACSIG\0", 7));
  EXPECT_EQ(cfgfile[226], '\0');
  EXPECT_EQ(int16_at(cfgfile, 1152), 0xBD);
  EXPECT_EQ(cfgfile.substr(1274, 4), std::string("GRO\0", 4));
  sigs = read_file("SIGS.DAT");
  ASSERT_EQ(sigs.size(), 1104u);
  EXPECT_EQ(int16_at(sigs, 0), 0);
  EXPECT_EQ(sigs.substr(4, 7), std::string("MACSIG\0", 7));
  dump = read_file("dump.txt");
  EXPECT_NE(dump.find("│ MACSIG │"), std::string::npos);   // the SIGS pull-down
  EXPECT_EQ(dump.find("IBMPRO"), std::string::npos);
}

// The Utilities pull-down's Modem Window: the online window over the
// shell, and after Esc the shell as it was, the pull-down still open.
TEST_F(ShellTest, HeadlessModemWindowReturnsToThePullDown) {
  const char* bin = getenv("ORVIK_BIN");
  ASSERT_NE(bin, nullptr);
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  snprintf(cfg->RealName, sizeof cfg->RealName, "John Smith");
  cfg->CommPort = 1;
  settings_save();
  write_file("keys.txt", "um<Dump><Esc><Dump><Esc>q");
  std::string cmd = std::string("ORVIK_HEADLESS=1 ORVIK_COM1=modem ORVIK_KEYS=keys.txt ORVIK_DUMP=screens.txt ") + bin +
                    "/orvik > out.txt 2>&1";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file("out.txt");
  std::vector<std::string> screens = take_screens();
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(screens[0].find("ONLINE"), std::string::npos);
  EXPECT_EQ(screens[0].find("Zero Message Counter"), std::string::npos);
  for (const char* shown : {"Settings  Communications", "Zero Message Counter", "Direct Modem Access Window"}) {
    EXPECT_NE(screens[1].find(shown), std::string::npos) << shown << "\n" << screens[1];
  }
}
