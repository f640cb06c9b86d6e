// The orvik program as a whole, headless, in a scratch directory.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "store/sigs.h"
#include "tests/support/orvik_run.h"
#include "tests/support/scratch.h"

namespace {

class Program : public ScratchDir {
 protected:
  // Runs orvik with the keys given; returns its exit code.
  int run(const std::string& args, const std::string& keys, const std::string& env = "") {
    write_file("keys.txt", keys);
    const char* bin = getenv("ORVIK_BIN");
    if (bin == nullptr) {
      ADD_FAILURE() << "ORVIK_BIN names the directory of the programs";
      return -1;
    }
    std::string cmd = "ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt " + env + " " +
                      bin + "/orvik " + args + " > out.txt 2>&1 < /dev/null";
    int status = system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Settings stored() {
    Settings s;
    memset(&s, 0, sizeof s);
    std::string image = read_file("ORVIK.CFG");
    memcpy(&s, image.data(), std::min(image.size(), sizeof s));
    return s;
  }
};

TEST_F(Program, FirstStartInAnEmptyDirectory) {
  // The settings dialog opens; Esc and "no" to "Save Settings?" end the run.
  EXPECT_EQ(run("", "<Dump><Esc>n"), 0) << read_file("out.txt");
  EXPECT_NE(read_file("dump.txt").find("DEFAULT SETTINGS"), std::string::npos);
  std::string image = read_file("ORVIK.CFG");
  ASSERT_EQ(image.size(), 1536u);
  Settings expect;
  memset(&expect, 0, sizeof expect);
  snprintf(expect.DialPfix, sizeof expect.DialPfix, "%s", kDefaultDialPrefix);
  expect.BaudRate = 2400;
  expect.CommPort = 2;
  expect.Protocol = 4;
  expect.SessionFlags = 0x003F;
  EXPECT_EQ(memcmp(image.data(), &expect, sizeof expect), 0);
}

// A kill at any point of the first start in an empty directory: ORVIK.CFG
// is never there short (it would make the next start run with CommPort 0
// and BaudRate 0), and the next start comes up with the defaults.
TEST_F(Program, AKillDuringTheFirstStartNeverLeavesAShortSettingsFile) {
  const int runs = orvik_kill_runs(25);
  write_file("keys.txt", "");   // the keys run out at the settings dialog: the start ends
  const std::string keys = dir_ + "/keys.txt";
  ASSERT_EQ(mkdir("whole", 0700), 0);
  ASSERT_EQ(chdir("whole"), 0);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(orvik_finish(orvik_start({}, keys), 60), 0);
  long whole_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - t0).count());
  ASSERT_EQ(chdir(dir_.c_str()), 0);

  unsigned seed = unsigned(time(nullptr));
  std::mt19937 rng(seed);
  int missing = 0;
  for (int i = 0; i < runs; i++) {
    std::string sub = std::string("k").append(std::to_string(i));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(chdir(sub.c_str()), 0);
    orvik_kill_after(orvik_start({}, keys), long(rng() % unsigned(whole_us + whole_us / 5 + 1)));
    long size = file_exists("ORVIK.CFG") ? long(read_file("ORVIK.CFG").size()) : -1;
    EXPECT_TRUE(size == -1 || size == kSettingsSize) << "run " << i << " seed " << seed << ": " << size;
    if (size == -1) missing++;
    ASSERT_EQ(orvik_finish(orvik_start({}, keys), 60), 0) << "run " << i;
    Settings s = stored();
    EXPECT_EQ(int(s.CommPort), 2) << "run " << i;
    EXPECT_EQ(int(s.BaudRate), 2400) << "run " << i;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  printf("[ kills ] %d first starts (whole start %ld us, seed %u): %d killed before ORVIK.CFG was "
         "made, %d after, none short\n", runs, whole_us, seed, missing, runs - missing);
}

TEST_F(Program, StoredProtocolOutOfRangeIsSavedAs4) {
  EXPECT_EQ(run("", "<Esc>n"), 0);
  for (int bad : {0, 7, 9}) {
    std::string image = read_file("ORVIK.CFG");
    snprintf(&image[0], 13, "JSMITH");      // a user: no first-run dialog
    image[1137] = char(bad);
    write_file("ORVIK.CFG", image);
    EXPECT_EQ(run("", "<F10>"), 0) << read_file("out.txt");
    EXPECT_EQ(int(stored().Protocol), 4) << bad;
  }
}

TEST_F(Program, FtpStartOpensTheModemWindowOnly) {
  // No menus: Esc leaves the modem window and ends the program; a file made
  // now belongs to the user "FTP" and keeps the baud rate given.
  EXPECT_EQ(run("ftp 9600", "<Esc>"), 0) << read_file("out.txt");
  Settings s = stored();
  EXPECT_STREQ(s.Username, "FTP");
  EXPECT_EQ(int(s.BaudRate), 9600);
  EXPECT_EQ(read_file("dump.txt").find("Communications"), std::string::npos);
}

TEST_F(Program, HelpAndVersion) {
  EXPECT_EQ(run("--help", ""), 0);
  std::string help = read_file("out.txt");
  for (const char* opt : {"exit", "nolog", "irq<N>", "com<N>", "ftp [BAUD]", "--version"}) {
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  }
  EXPECT_EQ(run("--version", ""), 0);
  EXPECT_EQ(read_file("out.txt").rfind("orvik ", 0), 0u);
  // A long option that does not exist is a mistake, wherever it stands;
  // the old words keep their first-letter rule ("verbose" is "v").
  for (const char* args : {"--bogus", "exit --verbos"}) {
    EXPECT_EQ(run(args, ""), 2) << args;
    std::string out = read_file("out.txt");
    EXPECT_EQ(out.rfind("orvik: unknown option --", 0), 0u) << out;
    EXPECT_NE(out.find("usage: orvik"), std::string::npos) << out;
  }
  EXPECT_FALSE(file_exists("ORVIK.CFG"));  // none of them touches the settings
}

// An unattended "exit" run whose serial port cannot be had ends with the
// reason on standard error and code 4, so a script can tell that no
// session took place.
TEST_F(Program, ExitRunWithoutTheLineSaysWhyAndFails) {
  app_reset();
  settings_load();
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  cfg->CommPort = 1;
  settings_save();
  const std::string device = "/dev/orvik-test-no-such-line";
  EXPECT_EQ(run("exit", "", "ORVIK_COM1=" + device), 4);
  EXPECT_EQ(read_file("out.txt"), "orvik: no session: COM1: Cannot open " + device +
                                      ": No such file or directory\n");
  // The line is locked by a live process (this one).
  write_file("LCK..orvik-test-no-such-line", std::to_string(getpid()) + "\n");
  EXPECT_EQ(run("exit", "", "ORVIK_COM1=" + device + " ORVIK_LOCKDIR=" + dir_), 4);
  EXPECT_NE(read_file("out.txt").find("is in use by process " + std::to_string(getpid())), std::string::npos)
      << read_file("out.txt");
}

}  // namespace

// The SIG menu's first item opens the forum reader over the SIG's forum
// file: the program installs the reader at start-up.
TEST_F(Program, TheSigMenuOpensTheForumReader) {
  app_reset();
  settings_load();
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  snprintf(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles");
  cfg->SigCount = 1;
  cfg->SigFlags[0] = kSigOn;
  cfg->SigHighMsg[0] = 1;
  cfg->SigNewCount[0] = 1;
  current_sig = 0;
  sig_table_startup();
  ASSERT_EQ(sig_install(), 0);
  settings_save();
  write_file("PC.FRM", "\r\n101 10-DEC-2026 General 10:00\r\nWelcome\r\nFrom: SYSOP  To: ALL\r\n\r\nHello.\r\n-*-\r\n\r\n");
  // SIGS, the SIG, "READ From Last Marker"; the message; out of the reader and the menus.
  EXPECT_EQ(run("", "s<Enter><Enter><Enter><Dump><Enter><Esc><F10><F10>"), 0) << read_file("out.txt");
  std::string dump = read_file("dump.txt");
  EXPECT_NE(dump.find("* 101    10-DEC SYSOP        ALL          Gen Welcome"), std::string::npos) << dump;
  EXPECT_EQ(read_file("PC.FRM")[0], '\x02');
  EXPECT_EQ(int(stored().SigNewCount[0]), 0);
}
