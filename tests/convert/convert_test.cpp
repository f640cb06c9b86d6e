// The converter's run, in-process, over directories built with the test
// writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "convert/btr_format.h"
#include "convert/convert.h"
#include "convert/cv_files.h"
#include "store/sigs.h"
#include "tests/convert/convert_fixture.h"

using namespace btrfmt;

namespace {

sig_record sig_at(const std::string& file, int i) {
  sig_record r;
  memcpy(&r, file.data() + size_t(i) * sizeof r, sizeof r);
  return r;
}

TEST_F(ConvertTest, ThreeSigsBecomeTheSettingsAndTheSigTable) {
  Settings s = three_sigs();
  write_product_dir(s, three_sigs_forum());
  ASSERT_EQ(run(), 0) << out_;

  std::string expected = "\nScanning SIG #1: IBMPRO Forum\n\n"
                         "Inserting topic #1: General\n"
                         "Inserting topic #2: Hardware and Periph\n"
                         "\nScanning SIG #2: MACSIG\n\n"
                         "Inserting topic #1: Elsewhere\n";
  for (int i = 1; i <= 15; i++)
    expected += std::string("Inserting topic #").append(std::to_string(i + 1)).append(": Topic ")
                    .append(i < 10 ? "0" : "").append(std::to_string(i)).append("\n");
  expected += "\nScanning SIG #3: Quiet Corner\n\n"
              "\nCleaning up....\n\nDone!\n\nType ORVIK to launch.\n";
  EXPECT_EQ(out_, expected);

  std::string cfgfile = read_file("ORVIK.CFG");
  ASSERT_EQ(cfgfile, std::string(reinterpret_cast<const char*>(&s), sizeof s));
  struct stat st;
  ASSERT_EQ(stat("ORVIK.CFG", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string sigs = read_file("SIGS.DAT");
  ASSERT_EQ(sigs.size(), 3u * kSigRecordSize);
  sig_record ibm = sig_at(sigs, 0);
  EXPECT_EQ(ibm.sig_number, 0);
  EXPECT_STREQ(ibm.sig_name, "IBMPRO Forum");
  EXPECT_EQ(ibm.topic_count, 2);
  EXPECT_STREQ(ibm.topic_name[0], "General");
  EXPECT_STREQ(ibm.topic_date[0], "");               // no "-" in its date text
  EXPECT_STREQ(ibm.topic_name[1], "Hardware and Periph");   // 19 characters
  EXPECT_STREQ(ibm.topic_date[1], "12-JAN-1994 10");
  EXPECT_EQ(ibm.topic_read[1], 1);
  EXPECT_EQ(ibm.topic_update[1], 1);
  EXPECT_STREQ(ibm.menu_words, "GRO IBM");           // code "OTH"
  EXPECT_STREQ(ibm.read_method, "");                 // no method bit

  sig_record mac = sig_at(sigs, 1);
  EXPECT_EQ(mac.sig_number, 1);
  EXPECT_EQ(mac.topic_count, 16);
  EXPECT_STREQ(mac.topic_name[0], "Elsewhere");   // among SIG 1's topics by key 5
  EXPECT_STREQ(mac.topic_name[15], "Topic 15");
  EXPECT_STREQ(mac.topic_name[16], "");              // the 17th never lands in the spare slot
  EXPECT_EQ(mac.topic_read[16], 0);
  EXPECT_STREQ(mac.read_method, "SINCE 01/05");      // the method bit
  EXPECT_STREQ(mac.menu_words, "");                  // not "OTH"

  sig_record quiet = sig_at(sigs, 2);
  EXPECT_EQ(quiet.sig_number, 2);
  EXPECT_STREQ(quiet.sig_name, "Quiet Corner");
  EXPECT_EQ(quiet.topic_count, 0);
  sig_record zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(memcmp(quiet.reserved, zero.reserved, sizeof zero.reserved), 0);
  EXPECT_FALSE(file_exists("ORVIK.$$$"));
  EXPECT_FALSE(file_exists("SIGS.$$$"));
}

TEST_F(ConvertTest, TheSecondRunChangesNothing) {
  write_product_dir(three_sigs(), three_sigs_forum());
  ASSERT_EQ(run(), 0);
  std::string cfgfile = read_file("ORVIK.CFG"), sigs = read_file("SIGS.DAT");
  remove("SIGS.DAT");   // not rebuilt either: the run stops short of it
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(out_, "\a\nORVIK.CFG already exists!!\n\nDone!\n\nType ORVIK to launch.\n");
  EXPECT_EQ(read_file("ORVIK.CFG"), cfgfile);
  EXPECT_FALSE(file_exists("SIGS.DAT"));
}

TEST_F(ConvertTest, PathsThatConvertNothing) {
  struct Case {
    const char* what;
    void (*setup)();
    const char* output;
  } cases[] = {
      {"no data files", [] {}, "\a\nData files not found.\n"},
      {"a directory named CONFIG.DAT", [] { mkdir("CONFIG.DAT", 0755); }, "\a\nData files not found.\n"},
      {"no configuration record",
       [] {
         WriterFile f = config_file(base_settings());
         f.records.clear();
         btr_write_file("CONFIG.DAT", f);
       },
       "\a\nNo data to convert.\n"},
      {"no user name",
       [] {
         Settings s = base_settings();
         s.Username[0] = '\0';
         btr_write_file("CONFIG.DAT", config_file(s));
       },
       "\a\nNo data to convert.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(out_, c.output);
    EXPECT_FALSE(file_exists("ORVIK.CFG"));
    EXPECT_FALSE(file_exists("MESSAGES.TXT"));
    remove("CONFIG.DAT");
    rmdir("CONFIG.DAT");
  }
}

TEST_F(ConvertTest, NoSigsNoSigTableAndAMissingMessageTextIsMade) {
  write_product_dir(base_settings(), {});
  remove("MESSAGES.TXT");
  ASSERT_EQ(run(), 0) << out_;
  EXPECT_EQ(out_, "\nCleaning up....\n\nDone!\n\nType ORVIK to launch.\n");
  EXPECT_EQ(read_file("MESSAGES.TXT"), "\r\n");
  EXPECT_EQ(read_file("ORVIK.CFG").size(), 1536u);
  EXPECT_FALSE(file_exists("SIGS.DAT"));
}

TEST_F(ConvertTest, FileNamesInAnyCase) {
  write_product_dir(three_sigs(), three_sigs_forum());
  for (const char* name : {"CONFIG.DAT", "FORUM.DAT", "MESSAGES.DAT", "MESSAGES.TXT"}) {
    std::string lower = name;
    for (char& ch : lower) ch = char(tolower(ch));
    rename(name, lower.c_str());
  }
  ASSERT_EQ(run(), 0) << out_;
  EXPECT_EQ(read_file("SIGS.DAT").size(), 3u * kSigRecordSize);
  EXPECT_FALSE(file_exists("MESSAGES.TXT"));   // the one there, in its own case, did
}

// Files the reader refuses end the run with the wrappers' message and 10,
// before anything is written.
TEST_F(ConvertTest, FilesTheReaderRefuses) {
  struct Case {
    const char* what;
    const char* file;
    void (*spoil)(std::string& bytes);
    const char* message;
    const char* reason;
  } cases[] = {
      {"a later version", "FORUM.DAT", [](std::string& b) { b[0] = 'F', b[1] = 'C'; },
       "\nOpen Error #30 on File: FORUM.DAT\n", "later version"},
      {"compressed", "FORUM.DAT", [](std::string& b) { b[kFcrFlags] |= char(kFileCompress); },
       "\nOpen Error #30 on File: FORUM.DAT\n", "compressed"},
      {"an index page pointer", "CONFIG.DAT", [](std::string& b) { b[kFcrKeySpecs + 3] = 9; },
       "\nOpen Error #2 on File: CONFIG.DAT\n", "damaged"},
      {"a record pointer", "FORUM.DAT", [](std::string& b) { b[2048 + kIndexEntries + 4 + 4 + 2] = 0x7F; },
       "\nOpen Error #2 on File: FORUM.DAT\n", "damaged"},
      {"cut short", "MESSAGES.DAT", [](std::string& b) { b.resize(2048 + 100); },
       "\nOpen Error #2 on File: MESSAGES.DAT\n", "damaged"},
      {"missing", "MESSAGES.DAT", [](std::string& b) { b.clear(); },
       "\nOpen Error #12 on File: MESSAGES.DAT\n", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_product_dir(three_sigs(), three_sigs_forum());
    std::string bytes = read_file(c.file);
    c.spoil(bytes);
    remove(c.file);
    if (!bytes.empty()) write_file(c.file, bytes);
    EXPECT_EQ(run(), kCvExitBtrieve);
    EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
    EXPECT_NE(out_.find(c.reason), std::string::npos) << out_;
    EXPECT_FALSE(file_exists("ORVIK.CFG"));
    EXPECT_FALSE(file_exists("SIGS.DAT"));
  }
}

// Writes that fail leave no half-written file behind.
struct FailingWrites {
  static int nth;   // the write that fails, from 1
  static int count;
  static ssize_t write(int fd, const void* buf, size_t len) {
    if (++count == nth) return -1;
    return ::write(fd, buf, len);
  }
  static int open_fails_for_text(const char* path, int flags, mode_t mode) {
    return strcmp(path, "MESSAGES.TXT") == 0 ? -1 : ::open(path, flags, mode);
  }
  static int open_fails_for_sigs(const char* path, int flags, mode_t mode) {
    return strcmp(path, "SIGS.$$$") == 0 ? -1 : ::open(path, flags, mode);
  }
};
int FailingWrites::nth = 0;
int FailingWrites::count = 0;

TEST_F(ConvertTest, FailedWritesLeaveNoHalfFile) {
  static CvFileOps ops;
  ops = kCvLinuxOps;
  ops.write = FailingWrites::write;
  cv_ops = &ops;
  // Write 1: ORVIK.CFG.
  write_product_dir(three_sigs(), three_sigs_forum());
  FailingWrites::nth = 1, FailingWrites::count = 0;
  ASSERT_EQ(run(), 0);
  EXPECT_NE(out_.find("There is a problem opening ORVIK.CFG!\n"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("Scanning"), std::string::npos);
  EXPECT_FALSE(file_exists("ORVIK.CFG"));
  EXPECT_FALSE(file_exists("ORVIK.$$$"));
  EXPECT_FALSE(file_exists("SIGS.DAT"));
  // Write 3: the second SIG's record.
  FailingWrites::nth = 3, FailingWrites::count = 0;
  ASSERT_EQ(run(), 0);
  EXPECT_NE(out_.find("\nScanning SIG #2: MACSIG\n"), std::string::npos);
  EXPECT_EQ(out_.find("\nScanning SIG #3"), std::string::npos);   // the build stopped
  EXPECT_NE(out_.find("\a\a\nCleaning up....\n"), std::string::npos) << out_;
  EXPECT_EQ(read_file("ORVIK.CFG").size(), 1536u);
  EXPECT_FALSE(file_exists("SIGS.DAT"));
  EXPECT_FALSE(file_exists("SIGS.$$$"));
  // MESSAGES.TXT cannot be made.
  remove("ORVIK.CFG");
  remove("MESSAGES.TXT");
  FailingWrites::nth = 0;
  ops.open = FailingWrites::open_fails_for_text;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(out_, "\nOops. MESSAGES.TXT is missing!\n");
  EXPECT_FALSE(file_exists("ORVIK.CFG"));
  write_file("MESSAGES.TXT", "\r\n");
  // SIGS.DAT cannot be made.
  remove("ORVIK.CFG");
  FailingWrites::nth = 0;
  ops.open = FailingWrites::open_fails_for_sigs;
  ASSERT_EQ(run(), 0);
  EXPECT_NE(out_.find("\a\a\a\nCleaning up....\n"), std::string::npos) << out_;
  EXPECT_EQ(read_file("ORVIK.CFG").size(), 1536u);
  EXPECT_FALSE(file_exists("SIGS.DAT"));
}

}  // namespace
