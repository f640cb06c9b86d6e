// The settings record and ORVIK.CFG.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/settings.h"
#include "tests/support/file_faults.h"
#include "tests/support/scratch.h"

namespace {

class Settings_ : public ScratchDir {};

TEST_F(Settings_, FirstStartWritesTheDefaults) {
  settings_load();
  EXPECT_EQ(first_run_state, 1);
  std::string image = read_file("ORVIK.CFG");
  ASSERT_EQ(image.size(), 1536u);
  Settings expect;
  memset(&expect, 0, sizeof expect);
  snprintf(expect.DialPfix, sizeof expect.DialPfix, "ATV1&C1&D2DT");
  expect.BaudRate = 2400;
  expect.CommPort = 2;
  expect.Protocol = 4;
  expect.SessionFlags = 0x003F;
  EXPECT_EQ(memcmp(image.data(), &expect, sizeof expect), 0);

  struct stat st;
  ASSERT_EQ(stat("ORVIK.CFG", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(settings_dirty);
}

TEST_F(Settings_, ExistingFileStates) {
  settings_load();
  settings_load();
  EXPECT_EQ(first_run_state, 2);  // Username still empty
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  settings_save();
  settings_load();
  EXPECT_EQ(first_run_state, 0);
  EXPECT_STREQ(cfg->Username, "JSMITH");
}

TEST_F(Settings_, ShortAndOversizedFiles) {
  // A short file is read as far as it goes; the rest stays zero.
  write_file("orvik.cfg", std::string("ABC\0", 4));
  settings_load();
  EXPECT_STREQ(cfg->Username, "ABC");
  EXPECT_EQ(int(cfg->BaudRate), 0);

  // An oversized one is read for its first 1536 bytes and saved at 1536.
  std::string big(2000, '\0');
  big[200] = char(0x60);  // BaudRate 0x0960 = 2400
  big[201] = char(0x09);
  big[1500] = 'R';        // a reserved byte survives the round trip
  write_file("orvik.cfg", big);
  settings_load();
  EXPECT_EQ(int(cfg->BaudRate), 2400);
  settings_save();
  std::string back = read_file("orvik.cfg");
  EXPECT_EQ(back.size(), 1536u);
  EXPECT_EQ(back[1500], 'R');
  EXPECT_FALSE(file_exists("ORVIK.CFG"));  // the existing name's case is kept
}

TEST_F(Settings_, ProtocolOutOfRangeIsFixedAndSaved) {
  for (int bad : {0, 7, 9}) {
    settings_load();
    cfg->Protocol = int16_t(bad);
    settings_save();
    settings_load();
    settings_validate();
    EXPECT_EQ(int(cfg->Protocol), 4);
    EXPECT_TRUE(settings_dirty);
    settings_save();
    std::string image = read_file("ORVIK.CFG");
    EXPECT_EQ(image[1137], 4);
    EXPECT_EQ(image[1138], 0);
  }
}

TEST_F(Settings_, UnwritableDirectoryMessage) {
  // A path that cannot be created stands in for a read-only directory.
  ASSERT_EQ(mkdir("sub", 0700), 0);
  ASSERT_EQ(chdir("sub"), 0);
  ASSERT_EQ(rmdir("../sub"), 0);  // the current directory is gone
  EXPECT_EXIT(
      {
        settings_load();
        exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_FALSE(file_exists("ORVIK.CFG"));
}

TEST_F(Settings_, AFailedSaveEndsTheProgramAndKeepsTheOldFile) {
  // Every write, sync, close and rename of a save fails once in turn: the
  // program ends with the message and ORVIK.CFG is the old file, whole.
  settings_load();
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  settings_save();
  const std::string old_image = read_file("ORVIK.CFG");
  cfg->BaudRate = 9600;
  faults_install(FileFault{});
  settings_save();
  int calls = faults_counted();
  faults_remove();
  const std::string new_image = read_file("ORVIK.CFG");
  ASSERT_NE(new_image, old_image);
  ASSERT_GE(calls, 4);
  for (int n = 1; n <= calls; n++) {
    SCOPED_TRACE(n);
    write_file("ORVIK.CFG", old_image);
    EXPECT_EXIT(
        {
          faults_install(FileFault{kFaultWrites, n, ENOSPC});
          settings_save();
          exit(0);
        },
        ::testing::ExitedWithCode(1),
        "There is a problem opening ORVIK.CFG!\norvik: ORVIK.CFG(.new)?: No space left on device");
    EXPECT_EQ(read_file("ORVIK.CFG"), old_image);
    EXPECT_FALSE(file_exists("ORVIK.CFG.new"));
  }
}

TEST_F(Settings_, AFileThatFailsToReadIsNotTakenAsShort) {
  // Read as a short file, its zeros would be saved over it at the next save.
  std::string image(1536, '\0');
  snprintf(&image[0], 13, "JSMITH");
  write_file("ORVIK.CFG", image);
  EXPECT_EXIT(
      {
        faults_install(FileFault{fault_op(kDosRead), 1, EIO});
        settings_load();
        exit(0);
      },
      ::testing::ExitedWithCode(1), "There is a problem opening ORVIK.CFG!\norvik: ORVIK.CFG: Input/output error");
  EXPECT_EQ(read_file("ORVIK.CFG"), image);
}

TEST_F(Settings_, PasswordIsScrambledAndRoundTrips) {
  settings_load();
  for (const char* pw : {"abc", "SECRET12", "twelve-chars"}) {
    password_put(pw);
    EXPECT_EQ(memmem(cfg->Password, sizeof cfg->Password, pw, strlen(pw)), nullptr);
    char back[13];
    password_get(back);
    EXPECT_STREQ(back, pw);
  }
  EXPECT_EQ(cfg->PhoneNum[0], 0);  // a 12-character password stays inside its field
}

TEST_F(Settings_, AcceptingTheDialog) {
  settings_load();
  password_put("OLDPW");
  SettingsForm f{};
  snprintf(f.RealName, sizeof f.RealName, "Jane Smith   ");
  snprintf(f.Username, sizeof f.Username, "JSMITH ");
  snprintf(f.Password, sizeof f.Password, "xy");  // too short: the old one stays
  snprintf(f.Access, sizeof f.Access, "Direct");
  snprintf(f.PhoneNum, sizeof f.PhoneNum, "5551234");
  snprintf(f.DialPfix, sizeof f.DialPfix, "AT");
  snprintf(f.FilePath, sizeof f.FilePath, "/tmp/dl/  ");
  f.CommPort = 0;
  f.BaudRate = 9600;
  settings_accept(f);
  EXPECT_STREQ(cfg->RealName, "Jane Smith");
  EXPECT_STREQ(cfg->Username, "JSMITH");
  EXPECT_STREQ(cfg->DialPfix, "ATV1&C1&D2DT");
  EXPECT_STREQ(cfg->FilePath, "/tmp/dl");
  EXPECT_EQ(int(cfg->CommPort), 2);
  EXPECT_EQ(int(cfg->BaudRate), 9600);
  char pw[13];
  password_get(pw);
  EXPECT_STREQ(pw, "OLDPW");
  EXPECT_TRUE(settings_dirty);

  snprintf(f.FilePath, sizeof f.FilePath, "C:\\DL\\");
  snprintf(f.Password, sizeof f.Password, "NEWPW");
  settings_accept(f);
  EXPECT_STREQ(cfg->FilePath, "C:\\DL");
  password_get(pw);
  EXPECT_STREQ(pw, "NEWPW");
  snprintf(f.FilePath, sizeof f.FilePath, "/");
  settings_accept(f);
  EXPECT_STREQ(cfg->FilePath, "");
}

TEST_F(Settings_, MasterSwitchesClearTheirSubSwitches) {
  settings_load();
  cfg->SessionFlags = 0x08FF;
  session_switches_load();
  session_switches.email_master = 0;
  session_switches_store();
  EXPECT_EQ(int(cfg->SessionFlags), 0x08F8);
  EXPECT_EQ(session_switches.send_mail, 0);
  EXPECT_EQ(session_switches.retrieve_mail, 0);
  session_switches.sig_master = 0;
  session_switches_store();
  EXPECT_EQ(int(cfg->SessionFlags), 0x08C0);  // 0x40 and 0x80 are kept
  session_switches.email_master = 1;
  session_switches_store();
  EXPECT_EQ(int(cfg->SessionFlags), 0x08C1);  // sub-switches stay off until set one by one
}

TEST_F(Settings_, ShutdownSavesAndRemovesWorkFiles) {
  settings_load();
  first_run_state = 0;
  cfg->BaudRate = 19200;
  settings_dirty = 1;
  for (const char* f : {"MESSAGES.PRE", "forum.pre", "mytest.txt", "MESSAGES.TMP"}) write_file(f, "x");
  shutdown_files();
  EXPECT_FALSE(settings_dirty);
  std::string image = read_file("ORVIK.CFG");
  EXPECT_EQ(uint8_t(image[200]) | uint8_t(image[201]) << 8, 19200);
  for (const char* f : {"MESSAGES.PRE", "forum.pre", "mytest.txt", "MESSAGES.TMP"}) {
    EXPECT_FALSE(file_exists(f)) << f;
  }
}

}  // namespace
