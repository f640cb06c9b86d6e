// A kill at any point of a 400-mail import, or of a 20000-message forum
// import: the next start finishes it before the menu, and every mail is in
// the mailbox exactly once, every forum message in the forum file once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/notify.h"
#include "core/settings.h"
#include "store/fields.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/support/orvik_run.h"
#include "tests/support/scratch.h"

namespace {

constexpr int kMails = 400;

// "mail.tmp" as a session leaves it after "EXT/ALL TT" of the test service
// at a page length of 10: the count, the listing, then the messages, each
// after a page break, up to the next prompt.
std::string capture_of(int mails) {
  std::string out = "MAIL> EXT/ALL TT\r\n" + std::to_string(mails) + " messages in folder NEWMAIL\r\n";
  for (int i = 1; i <= mails; i++) {
    std::string n = std::to_string(i);
    out += "#" + n + " 7-DEC-2026 09:05 NEW USER" + n + " Message " + n + "\r\n";
  }
  out += "\r\n";
  for (int i = 1; i <= mails; i++) {
    std::string n = std::to_string(i);
    if (i > 1) out += "\f\r\n";
    out += "From: USER" + n + " 7-DEC-2026 09:05\r\nTo: JSMITH\r\nSubj: Message " + n +
           "\r\n\r\nBody of message " + n + ".\r\nA second line.\r\n";
  }
  return out + "MAIL> ";
}

class ImportKill : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    write_file("keys.txt", "<F10>");   // the menu's Quit, once the start is done
    keys_ = dir_ + "/keys.txt";
    capture_ = capture_of(kMails);
  }

  // A directory where a session brought 400 mails and the import that
  // followed was stopped while it stored the first one.
  void cut_off_import(const std::string& sub) {
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(chdir(sub.c_str()), 0);
    settings_load();
    snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
    settings_save();
    write_file("mail.tmp", capture_);
    utimbuf t{1796644800, 1796644800};
    utime("mail.tmp", &t);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      NotifyOps ops{[](const char* text) {
                      if (strcmp(text, "Inserting Msg # 1") == 0) _exit(0);
                    },
                    nullptr, nullptr, nullptr};
      notify_install(&ops);
      mailbox_reset();
      sig_table_reset();
      import_reset();
      mailbox_startup();
      import_flags.mail_expected = 1;
      captures_import();
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // Every mail once, each record over its own whole text, and no text
  // in EMAIL.TXT that no record owns.
  void expect_all_once(int run) {
    std::string dat = read_file("EMAIL.DAT");
    std::string txt = read_file("EMAIL.TXT");
    std::vector<mail_record> recs(dat.size() / kMailRecordSize);
    memcpy(recs.data(), dat.data(), recs.size() * kMailRecordSize);
    ASSERT_EQ(recs.size(), size_t(kMails + 1)) << "run " << run;
    std::vector<int> seen(kMails + 1, 0);
    size_t texts = 0;
    for (size_t i = 1; i < recs.size(); i++) {
      const mail_record& r = recs[i];
      int n = atoi(r.subject + strlen("Message "));
      ASSERT_TRUE(n >= 1 && n <= kMails) << "run " << run << ": " << r.subject;
      seen[size_t(n)]++;
      std::string text = txt.substr(size_t(r.text_offset), size_t(r.text_length));
      std::string head = "From: USER" + std::to_string(n) + " ";
      EXPECT_EQ(text.rfind(head, 0), 0u) << "run " << run << " mail " << n;
      EXPECT_NE(text.find("Body of message " + std::to_string(n) + ".\r\n"), std::string::npos)
          << "run " << run << " mail " << n;
      EXPECT_EQ(text.substr(text.size() - 7), "\r\n-*-\r\n") << "run " << run << " mail " << n;
      texts += size_t(r.text_length);
    }
    for (int n = 1; n <= kMails; n++) EXPECT_EQ(seen[size_t(n)], 1) << "run " << run << " mail " << n;
    EXPECT_EQ(txt.size(), 2 + texts) << "run " << run;
    EXPECT_EQ(int(recs[0].done_number), kMails) << "run " << run;
    EXPECT_EQ(read_file("mail.tmp"), capture_) << "run " << run;
    import_reset();
    EXPECT_EQ(captures_waiting(), 0) << "run " << run;
  }

  std::string keys_;
  std::string capture_;
};

// While the import cannot be finished (here EMAIL.TXT takes no writes), no
// session starts: it would overwrite the capture.
TEST_F(ImportKill, NoSessionWhileTheLastMailIsNotImported) {
  cut_off_import("full");
  ASSERT_EQ(unlink("EMAIL.TXT"), 0);
  ASSERT_EQ(symlink("/dev/full", "EMAIL.TXT"), 0);
  write_file("keys.txt", "<Dump><F1><Dump><F10>");
  setenv("ORVIK_DUMP", "dump.txt", 1);
  int rc = orvik_finish(orvik_start({}, dir_ + "/full/keys.txt"), 60);
  unsetenv("ORVIK_DUMP");
  EXPECT_EQ(rc, 0) << read_file("out.txt");
  std::string dump = read_file("dump.txt");
  EXPECT_NE(dump.find("Import stopped: EMAIL.TXT: No space left on device"), std::string::npos) << dump;
  EXPECT_EQ(read_file("mail.tmp"), capture_);
  EXPECT_FALSE(file_exists("SESSION.TMP"));   // the session never began
  // An unattended run says so and ends with code 4.
  // It waits for no key on the way (nobody would press one).
  remove("out.txt");
  write_file("no-keys.txt", "");
  EXPECT_EQ(orvik_finish(orvik_start({"exit"}, dir_ + "/full/no-keys.txt"), 60), 4) << read_file("out.txt");
  EXPECT_NE(read_file("out.txt").find("orvik: no session: the captures of the last session are not imported yet\n"),
            std::string::npos) << read_file("out.txt");
  EXPECT_FALSE(file_exists("SESSION.TMP"));
  import_reset();
  EXPECT_EQ(captures_waiting(), 1);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

TEST_F(ImportKill, TheNextStartFinishesTheImportAndStoresEveryMailOnce) {
  const int runs = orvik_kill_runs(6);
  // How long a start takes that imports all 400: the kills spread over it.
  cut_off_import("whole");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(orvik_finish(orvik_start({}, keys_), 120), 0) << read_file("out.txt");
  long whole_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - t0).count());
  expect_all_once(-1);
  ASSERT_EQ(chdir(dir_.c_str()), 0);

  unsigned seed = unsigned(time(nullptr));
  std::mt19937 rng(seed);
  int during = 0;   // kills that came while mails were still to be stored
  long stored_min = kMails, stored_max = 0;
  for (int i = 0; i < runs; i++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    cut_off_import(std::string("k").append(std::to_string(i)));
    orvik_kill_after(orvik_start({}, keys_), long(rng() % unsigned(whole_us + whole_us / 10 + 1)));
    long stored = long(read_file("EMAIL.DAT").size() / kMailRecordSize) - 1;
    if (stored < kMails) {
      during++;
      stored_min = std::min(stored_min, stored);
      stored_max = std::max(stored_max, stored);
    }
    ASSERT_EQ(orvik_finish(orvik_start({}, keys_), 120), 0) << read_file("out.txt");
    expect_all_once(i);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    if (HasFatalFailure()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_ + "/k" + std::to_string(i), ec);
  }
  printf("[ kills ] %d starts finishing an import of %d mails killed (whole start %ld us, seed %u): "
         "%d during the import, %ld-%ld stored then; all %d once after the next start\n",
         runs, kMails, whole_us, seed, during, during ? stored_min : 0L, stored_max, kMails);
}

constexpr int kForumMessages = 20000;

// "PC.TMP" as a session's read leaves it: the prompt, then the messages.
std::string forum_capture_of(int messages) {
  std::string out = "PC Compatibles FORUM> READ NEW NS\r\n";
  for (int i = 1; i <= messages; i++) {
    std::string n = std::to_string(i);
    out += n + " 7-DEC-2026 General 09:05\r\nSubject " + n + "\r\nFrom: USER" + n +
           "  To: ALL\r\n\r\nBody of message " + n + ".\r\n-*-\r\n";
  }
  return out + "PC Compatibles FORUM> ";
}

// A directory whose last session read the PC forum and was stopped before
// its import.
void forum_left_over(const std::string& sub, const std::string& capture) {
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  ASSERT_EQ(chdir(sub.c_str()), 0);
  settings_load();
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  field_set(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles", 19);
  cfg->SigCount = 1;
  cfg->SessionFlags |= kSigMaster;
  settings_save();
  sig_table_reset();
  sig_table_startup();
  write_file("PC.TMP", capture);
}

// Each message once and whole, after the slot the import leaves.
void expect_forum_once(int run) {
  EXPECT_FALSE(file_exists("PC.TMP")) << "run " << run;
  std::string frm = read_file("PC.FRM");
  size_t at = 0;
  for (int n = 1; n <= kForumMessages; n++) {
    std::string one = "\r\n" + std::to_string(n) + " 7-DEC-2026 General 09:05\r\nSubject " + std::to_string(n) +
                      "\r\nFrom: USER" + std::to_string(n) + "  To: ALL\r\n\r\nBody of message " +
                      std::to_string(n) + ".\r\n-*-\r\n";
    ASSERT_EQ(frm.compare(at, one.size(), one), 0) << "run " << run << " message " << n;
    at += one.size();
  }
  EXPECT_EQ(frm.substr(at), "\r\n") << "run " << run;
  settings_load();
  EXPECT_EQ(int(cfg->SigNewCount[0]), kForumMessages) << "run " << run;
}

// A forum capture that cannot be imported (here the forum file cannot be
// opened) is never overwritten: no session starts.
TEST_F(ImportKill, NoSessionWhileAForumCaptureIsNotImported) {
  const std::string capture = forum_capture_of(10);
  forum_left_over("full", capture);
  ASSERT_EQ(mkdir("PC.FRM", 0700), 0);
  write_file("keys.txt", "<Dump><F1><Dump><F10>");
  setenv("ORVIK_DUMP", "dump.txt", 1);
  int rc = orvik_finish(orvik_start({}, dir_ + "/full/keys.txt"), 20);
  unsetenv("ORVIK_DUMP");
  EXPECT_EQ(rc, 0) << read_file("out.txt") << read_file("dump.txt");
  std::string dump = read_file("dump.txt");
  // At the start, and again when F1 would start a session.
  size_t first = dump.find("Import stopped: PC.FRM: Is a directory");
  ASSERT_NE(first, std::string::npos) << dump;
  EXPECT_NE(dump.find("Import stopped: PC.FRM: Is a directory", first + 1), std::string::npos) << dump;
  EXPECT_EQ(read_file("PC.TMP"), capture);
  EXPECT_FALSE(file_exists("SESSION.TMP"));
  import_reset();
  EXPECT_EQ(captures_waiting(), 1);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

TEST_F(ImportKill, TheNextStartFinishesAForumImportAndStoresEveryMessageOnce) {
  const int runs = orvik_kill_runs(6);
  const std::string capture = forum_capture_of(kForumMessages);
  forum_left_over("whole", capture);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(orvik_finish(orvik_start({}, keys_), 120), 0) << read_file("out.txt");
  long whole_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - t0).count());
  expect_forum_once(-1);
  ASSERT_EQ(chdir(dir_.c_str()), 0);

  unsigned seed = unsigned(time(nullptr));
  std::mt19937 rng(seed);
  int during = 0;   // kills that left part of the capture in the forum file
  for (int i = 0; i < runs; i++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    forum_left_over(std::string("f").append(std::to_string(i)), capture);
    orvik_kill_after(orvik_start({}, keys_), long(rng() % unsigned(whole_us + whole_us / 10 + 1)));
    if (file_exists("PC.TMP") && file_exists("PC.FRM")) during++;
    ASSERT_EQ(orvik_finish(orvik_start({}, keys_), 120), 0) << read_file("out.txt");
    expect_forum_once(i);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    if (HasFatalFailure()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_ + "/f" + std::to_string(i), ec);
  }
  printf("[ kills ] %d starts finishing a forum import of %d messages killed (whole start %ld us, seed %u): "
         "%d during the import; all %d once after the next start\n",
         runs, kForumMessages, whole_us, seed, during, kForumMessages);
}

}  // namespace
