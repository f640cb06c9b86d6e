// tests/system/command_file_session_test.cpp -- "orvik JOB.CMD exit"
// against the test service: the command file runs right after login with
// its prompts, transfers and FTP lines; the service's log holds exactly its
// lines.  A line that drops in the middle ends the session cleanly.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/settings.h"
#include "tests/support/orvik_run.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"
#include "tests/support/service_user.h"

namespace {

const char* const kPassword = "Cmd4Test";

constexpr const char* kJob =
    "rem a comment goes nowhere\r\n"
    "WORK\r\n"
    "WHEN WS> zup UP.BIN\r\n"
    "WHEN (T/B)? B\r\n"
    "UPLOAD UP.BIN\r\n"
    "WHEN WS> ZD DN.BIN\r\n"
    "DOWNLOAD ../elsewhere/DN.BIN\r\n"
    "EXIT\r\n"
    "DOFTP\r\n"
    "FTP ftp.quorra.test/pub/tools.tar.gz\r\n"
    "FTP ftp.quorra.test pub data.bin\r\n"
    "ENDFTP\r\n"
    "cancel\r\n"
    "SHOW NEVER\r\n";

std::string bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (char& c : s) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

class CommandFileSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ws_ = state_ + "/ws/JSMITH/";
    ASSERT_EQ(system(("mkdir -p " + ws_ + " " + state_ + "/mail DL elsewhere").c_str()), 0);
    write_file(state_ + "/users.json",
               std::string("{\"JSMITH\": {\"password\": \"") + kPassword + "\", \"name\": \"John Smith\"}}");
    write_file(ws_ + "DN.BIN", down_);
    write_file("UP.BIN", up_);
    write_file("JOB.CMD", kJob);
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  // The service with these faults, the settings for it, and the program.
  int run(const std::string& faults) {
    write_file(state_ + "/config.json", "{\"faults\": {" + faults + "}}");
    if (service_.start(state_, "direct") != 0) return -1;
    app_reset();
    settings_load();
    service_user_settings(kPassword, service_.port());
    cfg->Protocol = 4;
    snprintf(cfg->FilePath, sizeof cfg->FilePath, "DL");
    settings_save();
    return orvik_finish(orvik_start({"JOB.CMD", "exit"}, "keys.txt"), 240);
  }

  std::string fixture(const std::string& path) { return read_file(state_ + "/ftp/ftp.quorra.test/" + path); }

  // The lines the service received, from the first of the command file on.
  std::vector<std::string> received() {
    std::vector<std::string> lines;
    std::string log = read_file(state_ + "/log.txt");
    for (size_t at = log.find(" <- "); at != std::string::npos; at = log.find(" <- ", at + 1)) {
      size_t end = log.find('\n', at);
      lines.push_back(log.substr(at + 4, end - at - 4));
    }
    return lines;
  }

  const std::string up_ = bytes(3000, 1), down_ = bytes(4500, 2);
  std::string state_, ws_;
  Service service_;
};

TEST_F(CommandFileSession, RunsRightAfterLoginAndEndsAtCancel) {
  write_file("keys.txt", "");
  ASSERT_EQ(run(""), 0) << read_file("out.txt");
  std::vector<std::string> got = received();
  size_t first = 0;
  while (first < got.size() && got[first] != "WORK<CR>") first++;
  // WHEN lines go back to the prompt with "/" and answer it; UPLOAD and
  // DOWNLOAD run their transfers between the lines; the FTP lines log on to
  // the gateway once; ENDFTP fetches what they got and deletes it there.
  // (The "/" that follows the fetch goes while the service still clears the
  // line after the transfer, which takes it.)
  const std::vector<std::string> want = {
      "WORK<CR>", "/<CR>", "zup UP.BIN<CR>", "/<CR>", "B<CR>", "/<CR>", "ZD DN.BIN<CR>", "EXIT<CR>",
      "/LEN 0<CR>", "GO INTERNET FTP<CR>", "ftp.quorra.test<CR>", "<CR>", "<CR>", "/<CR>", "/<CR>", "/<CR>",
      "cd \"/pub\"<CR>", "/<CR>", "binary<CR>", "get \"tools.tar.gz\" tools-tar.gz<CR>", "binary<CR>",
      "get \"data.bin\"<CR>", "quit<CR>", "WORK<CR>", "/<CR>", "ZD<CR>", "tools-tar.gz<CR>", "data.bin<CR>",
      "<CR>", "DELETE tools-tar.gz;*/noconfirm<CR>", "DELETE data.bin;*/noconfirm<CR>", "<^Z>", "Bye<CR>"};
  std::vector<std::string> lines(got.begin() + long(first), got.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_EQ(lines, want) << all;
  EXPECT_EQ(read_file(ws_ + "UP.BIN"), up_);
  EXPECT_TRUE(read_file("DL/DN.BIN") == down_);
  EXPECT_FALSE(file_exists("elsewhere/DN.BIN"));
  EXPECT_TRUE(read_file("DL/TOOLS-TA.GZ") == fixture("pub/tools.tar.gz"));
  EXPECT_TRUE(read_file("DL/DATA.BIN") == fixture("pub/data.bin"));
  EXPECT_FALSE(file_exists(ws_ + "TOOLS-TAR.GZ"));
  EXPECT_FALSE(file_exists(ws_ + "DATA.BIN"));
  EXPECT_EQ(read_file("FTP.TMP"), "tools-tar.gz\r\ndata.bin\r\n");
  // The session logged off: one line in session.log.
  EXPECT_NE(read_file("session.log").find("Session Time"), std::string::npos);
}

TEST_F(CommandFileSession, LineDroppedInTheMiddleEndsTheSessionCleanly) {
  struct Case {
    const char* what;
    const char* fault;
    bool fetched;   // the gateway had fetched both files before the drop
  };
  const Case cases[] = {
      {"in the gateway", "\"drop_at\": \"ftp_prompt:4\"", false},
      {"in the workspace fetch", "\"drop_at\": \"download:2\"", true},
  };
  for (const Case& c : cases) {
    service_.stop();
    remove("session.log");
    remove("FTP.TMP");
    ASSERT_EQ(system(("rm -f " + ws_ + "TOOLS-TAR.GZ " + ws_ + "DATA.BIN DL/*").c_str()), 0);
    write_file("keys.txt", "");
    EXPECT_EQ(run(c.fault), 0) << c.what << "\n" << read_file("out.txt");
    EXPECT_FALSE(file_exists("session.log") && !read_file("session.log").empty()) << c.what;
    std::string log = read_file(state_ + "/log.txt");
    EXPECT_EQ(log.find("SHOW NEVER"), std::string::npos) << c.what;
    if (c.fetched) {
      // Nothing came down, so nothing was deleted at the service, and the
      // list is there for another try.
      EXPECT_TRUE(file_exists(ws_ + "TOOLS-TAR.GZ")) << c.what;
      EXPECT_TRUE(file_exists(ws_ + "DATA.BIN")) << c.what;
      EXPECT_EQ(read_file("FTP.TMP"), "tools-tar.gz\r\ndata.bin\r\n") << c.what;
      EXPECT_FALSE(file_exists("DL/DATA.BIN")) << c.what;
    }
  }
}

}  // namespace
