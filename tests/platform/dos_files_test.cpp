// The table of file operations: streams on it, failures where stdio
// flushes, whole-file saves, renames.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "tests/support/file_faults.h"
#include "tests/support/scratch.h"

namespace {

class DosFiles : public ScratchDir {};

TEST_F(DosFiles, StreamsGoThroughTheTable) {
  faults_install(FileFault{});
  std::string big(100000, 'b');
  FILE* f = dos_fopen("BIG.DAT", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwrite(big.data(), 1, big.size(), f), big.size());
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(faults_calls(kDosOpen), 1);
  EXPECT_GE(faults_calls(kDosWrite), 1);
  EXPECT_LE(faults_calls(kDosWrite), 30);   // buffered, not a call per byte
  EXPECT_EQ(faults_calls(kDosClose), 1);
  EXPECT_EQ(read_file("BIG.DAT"), big);

  // Appending: the position is the end, before and after a write.
  write_file("log.txt", "abc");
  f = dos_fopen("LOG.TXT", "ab");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(ftell(f), 3);
  fputs("de", f);
  EXPECT_EQ(ftell(f), 5);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(read_file("log.txt"), "abcde");

  // Update in place: seek, write, seek back, read.
  f = dos_fopen("log.txt", "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseek(f, 1, SEEK_SET), 0);
  fputc('X', f);
  ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
  char back[8] = {};
  EXPECT_EQ(fread(back, 1, sizeof back, f), 5u);
  EXPECT_STREQ(back, "aXcde");
  fclose(f);
  EXPECT_GE(faults_calls(kDosSeek), 3);

  errno = 0;
  EXPECT_EQ(dos_fopen("missing.txt", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(dos_fopen("log.txt", "q"), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(DosFiles, AFailedWriteShowsWhereTheStreamFlushes) {
  // A small write waits in the buffer, so its failure comes at fflush or
  // fclose; a write larger than the buffer fails at fwrite itself.
  enum Where { kAtFflush, kAtFclose, kAtFwrite, kAtClose };
  const struct {
    Where where;
    DosOp op;
    size_t bytes;
  } cases[] = {
      {kAtFflush, kDosWrite, 10},
      {kAtFclose, kDosWrite, 10},
      {kAtFwrite, kDosWrite, 100000},
      {kAtClose, kDosClose, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.where));
    FILE* f = dos_fopen("out.bin", "wb");
    ASSERT_NE(f, nullptr);
    faults_install(FileFault{fault_op(c.op), 1, ENOSPC});
    std::string data(c.bytes, 'x');
    errno = 0;
    size_t put = fwrite(data.data(), 1, data.size(), f);
    if (c.where == kAtFwrite) {
      EXPECT_LT(put, data.size());
      EXPECT_TRUE(ferror(f));
      EXPECT_EQ(errno, ENOSPC);
      fclose(f);
    } else if (c.where == kAtFflush) {
      EXPECT_EQ(put, data.size());
      EXPECT_EQ(fflush(f), EOF);
      EXPECT_EQ(errno, ENOSPC);
      fclose(f);
    } else {
      EXPECT_EQ(put, data.size());
      EXPECT_EQ(fclose(f), EOF);
      EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_TRUE(faults_fired());
    faults_remove();
  }
}

TEST_F(DosFiles, SaveWholeLeavesTheOldFileOrTheNewOne) {
  const std::string old_image = "old settings";
  const std::string new_image(1536, 'n');
  int rc = -1, why = 0;
  int runs = fault_loop(
      FileFault{kFaultWrites, 0, ENOSPC},
      [&] { write_file("cfg", old_image); },
      [&] {
        rc = dos_save_whole("CFG", new_image.data(), new_image.size(), true);
        why = errno;
      },
      [&](bool fired) {
        EXPECT_EQ(rc != 0, fired);
        EXPECT_EQ(read_file("cfg"), fired ? old_image : new_image);
        EXPECT_FALSE(file_exists("cfg.new"));
        if (fired) {
          EXPECT_EQ(why, ENOSPC);
        }
      });
  EXPECT_GE(runs, 5);   // the writes, the sync, the close and the rename each failed once
  struct stat st;
  ASSERT_EQ(stat("cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A disk that refuses everything from the first write on: the temporary
  // file may stay behind, the old file is untouched.
  write_file("cfg", old_image);
  faults_install(FileFault{kFaultWrites, 1, ENOSPC, true});
  EXPECT_EQ(dos_save_whole("cfg", new_image.data(), new_image.size(), false), 1);
  faults_remove();
  EXPECT_EQ(read_file("cfg"), old_image);

  // Which step failed: the temporary file (1) or putting it in place (2).
  faults_install(FileFault{fault_op(kDosRename), 1, EACCES});
  EXPECT_EQ(dos_save_whole("cfg", new_image.data(), new_image.size(), false), 2);
  EXPECT_EQ(errno, EACCES);
  faults_remove();
}

TEST_F(DosFiles, RenameReplaceAndTruncate) {
  write_file("a.txt", "A");
  write_file("b.txt", "B");
  EXPECT_EQ(dos_rename("A.TXT", "B.TXT"), 1);   // an existing target is never lost
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_file("b.txt"), "B");
  EXPECT_EQ(dos_replace("A.TXT", "B.TXT"), 0);
  EXPECT_EQ(read_file("b.txt"), "A");
  EXPECT_FALSE(file_exists("a.txt"));
  EXPECT_EQ(dos_rename("b.txt", "C.TXT"), 0);
  EXPECT_EQ(read_file("C.TXT"), "A");

  write_file("long.txt", "0123456789");
  EXPECT_EQ(dos_truncate("LONG.TXT", 4), 0);
  EXPECT_EQ(read_file("long.txt"), "0123");
  EXPECT_EQ(dos_truncate("none.txt", 0), 1);

  // A fault counts only the operations it names, and only its one call
  // fails unless it persists.
  faults_install(FileFault{fault_op(kDosRemove), 2, EPERM});
  write_file("x1", "");
  write_file("x2", "");
  write_file("x3", "");
  EXPECT_EQ(dos_truncate("long.txt", 2), 0);
  EXPECT_EQ(dos_remove("x1"), 0);
  EXPECT_EQ(dos_remove("x2"), 1);
  EXPECT_EQ(dos_remove("x3"), 0);
  EXPECT_EQ(faults_calls(kDosRemove), 3);
  EXPECT_EQ(faults_calls(kDosTruncate), 1);
  faults_remove();
  EXPECT_TRUE(file_exists("x2"));
}

// Opening inside a directory: names match without regard to case, a new
// file never takes a name already there, and a link is never followed,
// dangling or not.
TEST_F(DosFiles, OpeningInsideADirectoryNeverFollowsALink) {
  ASSERT_EQ(mkdir("dl", 0755), 0);
  write_file("outside.txt", "outside");
  write_file("dl/Mixed.Txt", "old");
  ASSERT_EQ(symlink("../outside.txt", "dl/link"), 0);
  ASSERT_EQ(symlink("../nowhere.txt", "dl/dangle"), 0);
  char found[kDosPath];
  EXPECT_EQ(dos_entry("dl", "MIXED.TXT", found), kDosPlainFile);
  EXPECT_STREQ(found, "Mixed.Txt");
  EXPECT_EQ(dos_entry("dl", "link", found), kDosOtherEntry);
  EXPECT_EQ(dos_entry("dl", "dangle", found), kDosOtherEntry);
  EXPECT_EQ(dos_entry("", "dl", found), kDosOtherEntry);   // a directory is no plain file
  EXPECT_EQ(dos_entry("dl", "absent", found), kDosNoEntry);

  const struct {
    const char* name;
    char how;
    bool opens;
  } cases[] = {
      {"mixed.txt", 'n', false}, {"link", 'n', false}, {"dangle", 'n', false},
      {"link", 'w', false},      {"link", 'u', false}, {"dangle", 'w', false},
      {"absent", 'u', false},    {"new.txt", 'n', true}, {"MIXED.TXT", 'u', true},
  };
  for (const auto& c : cases) {
    FILE* f = dos_fopen_in("dl", c.name, c.how);
    EXPECT_EQ(f != nullptr, c.opens) << c.name << " " << c.how;
    if (f) {
      fputs("X", f);
      EXPECT_EQ(fclose(f), 0);
    }
  }
  EXPECT_EQ(read_file("outside.txt"), "outside");
  EXPECT_FALSE(file_exists("nowhere.txt"));
  EXPECT_EQ(read_file("dl/Mixed.Txt"), "Xld");   // written on from its start
  EXPECT_EQ(read_file("dl/new.txt"), "X");
}

}  // namespace
