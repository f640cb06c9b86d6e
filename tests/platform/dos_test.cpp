// File services: names without regard to case, wildcards, commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/dos.h"
#include "tests/support/scratch.h"

namespace {

class Dos : public ScratchDir {};

TEST_F(Dos, NamesResolveWithoutRegardToCase) {
  write_file("mail.tmp", "x");
  char out[kDosPath];
  dos_resolve("MAIL.TMP", out);
  EXPECT_STREQ(out, "mail.tmp");
  dos_resolve("NEW.TXT", out);
  EXPECT_STREQ(out, "NEW.TXT");  // a new file keeps the caller's case

  ASSERT_EQ(mkdir("Downloads", 0700), 0);
  write_file("Downloads/File.Bin", "y");
  dos_resolve("DOWNLOADS/file.bin", out);
  EXPECT_STREQ(out, "Downloads/File.Bin");

  FILE* f = dos_fopen("MAIL.TMP", "ab");
  ASSERT_NE(f, nullptr);
  fputs("z", f);
  fclose(f);
  EXPECT_EQ(read_file("mail.tmp"), "xz");
  EXPECT_FALSE(file_exists("MAIL.TMP"));
  EXPECT_EQ(dos_file_size("Mail.Tmp"), 2);
  EXPECT_EQ(dos_remove("MAIL.tmp"), 0);
  EXPECT_FALSE(dos_exists("mail.tmp"));
}

TEST_F(Dos, WildcardRules) {
  const struct {
    const char *pattern, *name;
    int match;
  } cases[] = {
      {"SAV0*.BIN", "sav0012.bin", 1}, {"SAV0*.BIN", "SAV0012.TXT", 0},
      {"FAX0*.PCX", "FAX001.PCX", 1},  {"tmp*.upl", "TMP1.UPL", 1},
      {"*.*", "README", 1},            {"*", "a.b", 1},
      {"A?C.TXT", "ABC.TXT", 1},       {"A?C.TXT", "AC.TXT", 0},
      {"AB?.TXT", "AB.TXT", 1},        {"NAME", "NAME.EXT", 0},
      {"*.", "NAME", 1},               {"M*.MAI", "M12.mai", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST_F(Dos, FindFirstAndNext) {
  for (const char* n : {"SAV0001.BIN", "sav0007.bin", "SAV0003.TXT", "other.bin"}) write_file(n, "abc");
  ASSERT_EQ(mkdir("SAV0009.BIN", 0700), 0);  // directories are not files
  std::set<std::string> found;
  DosFind f;
  for (int rc = dos_find_first("SAV0*.BIN", &f); rc == 0; rc = dos_find_next(&f)) {
    found.insert(f.name);
    EXPECT_EQ(f.size, 3);
  }
  EXPECT_EQ(found, (std::set<std::string>{"SAV0001.BIN", "sav0007.bin"}));
  EXPECT_NE(dos_find_first("NOTHING*.X", &f), 0);
}

TEST_F(Dos, FileTimesAndFreeSpace) {
  write_file("a.bin", "1");
  ASSERT_EQ(dos_set_file_time("A.BIN", 1000000000), 0);
  time_t t = 0;
  ASSERT_EQ(dos_file_time("a.BIN", &t), 0);
  EXPECT_EQ(t, 1000000000);
  EXPECT_GT(dos_free_space(), 0u);
}

TEST_F(Dos, RunsCommandsThroughTheCommandProcessor) {
  setenv("COMSPEC", "/bin/sh", 1);
  EXPECT_EQ(dos_run("echo hi > out.txt; exit 3"), 3);
  EXPECT_EQ(read_file("out.txt"), "hi\n");
  // A COMSPEC that names nothing runnable here gives way to $SHELL, then sh.
  const char* shell = getenv("SHELL");
  std::string user_shell = shell ? shell : "";
  setenv("SHELL", "/bin/sh", 1);
  for (const char* comspec : {"/nonexistent/shell", "C:\\COMMAND.COM"}) {
    setenv("COMSPEC", comspec, 1);
    EXPECT_EQ(dos_run("exit 4"), 4) << comspec;
  }
  unsetenv("SHELL");
  EXPECT_EQ(dos_run("exit 5"), 5);
  unsetenv("COMSPEC");
  if (!user_shell.empty()) setenv("SHELL", user_shell.c_str(), 1);
}

TEST_F(Dos, ProgramsRunDirectlyWithTheirArguments) {
  write_file("show", "#!/bin/sh\necho \"$*\" > args.txt\nexit 2\n");
  chmod("show", 0700);
  char name[] = "SHOW", a1[] = "one two", a2[] = "*";
  char* argv[] = {name, a1, a2, nullptr};
  EXPECT_EQ(dos_exec("./show", argv), 2);
  EXPECT_EQ(read_file("args.txt"), "one two *\n");   // no shell took the words apart
  EXPECT_EQ(dos_exec("./no-such-program", argv), -1);
}

TEST_F(Dos, PrinterIsAPrintCommand) {
  write_file("fake-lpr", "#!/bin/sh\ncat \"$1\" >> printed.txt\n");
  chmod("fake-lpr", 0700);
  setenv("ORVIK_PRINT", (dir_ + "/fake-lpr").c_str(), 1);
  write_file("Doc.txt", "page\r\n");
  EXPECT_EQ(dos_printer_ready(), 1);
  EXPECT_EQ(dos_print_file("DOC.TXT"), 0);
  EXPECT_EQ(read_file("printed.txt"), "page\r\n");
  setenv("ORVIK_PRINT", "no-such-print-command", 1);
  EXPECT_EQ(dos_printer_ready(), 0);
  EXPECT_NE(dos_print_file("DOC.TXT"), 0);
  unsetenv("ORVIK_PRINT");
}

TEST_F(Dos, OutsideProgramsAreFoundHereOrOnThePath) {
  write_file("pip", "#!/bin/sh\n");
  chmod("pip", 0700);
  char found[kDosPath];
  EXPECT_EQ(dos_find_program("PIP", "ORVIK_TEST_PIP", found), 0);   // any case, here first
  EXPECT_STREQ(found, "./pip");
  setenv("ORVIK_TEST_PIP", "sh", 1);                                 // the override, on PATH
  EXPECT_EQ(dos_find_program("PIP", "ORVIK_TEST_PIP", found), 0);
  EXPECT_NE(strstr(found, "/sh"), nullptr);
  setenv("ORVIK_TEST_PIP", (dir_ + "/missing").c_str(), 1);
  EXPECT_EQ(dos_find_program("PIP", "ORVIK_TEST_PIP", found), 1);
  unsetenv("ORVIK_TEST_PIP");
  EXPECT_EQ(dos_find_program("NO-SUCH-PROGRAM", nullptr, found), 1);
}

}  // namespace
