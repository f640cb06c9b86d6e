// tests/tasks/command_file_test.cpp -- the user's command files against a
// scripted host: the keywords, the line limits, the carbon-copy form, a
// SIG's own script and the FTP lines.
#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "session/interp.h"
#include "store/sigs.h"
#include "tasks/command_file.h"
#include "tasks/ftp.h"
#include "tests/session/script_host.h"

namespace {

// These tests write a command file, queue scripted answers for the host, run the file and compare
// what the program sent, down to each CR. Most go through command_file_run(); a SIG's own script
// goes through sig_command_script(). Both return 1 when the script reaches its CANCEL line and 0
// when it runs to its end. A test that runs more than one file assigns a new ScriptHost in
// between, so that text sent earlier cannot count for the later run.
class CommandFile : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // The gateway state is global, so a host or download count left by one FTP test would carry
    // into the next.
    ftp_gateway_reset();
  }
};

TEST_F(CommandFile, KeywordsSendWhatTheySay) {
  write_file("JOB.CMD",
             "rem say nothing\r\n"
             "SHOW TIME\r\n"
             "when Name: Bob Smith\r\n"
             "WHEN Continue:\r\n"
             "CANCEL\r\n"
             "SHOW NEVER\r\n");
  // The two WHEN lines each send "/" and wait for their text in the answer; the keys include the
  // line before, so each "/" gets its own reply. "WHEN Continue:" has nothing after the colon and
  // sends a bare CR.
  script.on("SHOW TIME\r", "time is 10:00\r\nMAIN> ");
  script.on("TIME\r/\r", "MAIN> Name: ");
  script.on("Bob Smith\r/\r", "Continue: ");
  EXPECT_EQ(command_file_run("JOB.CMD"), 1);
  EXPECT_EQ(script.sent, "SHOW TIME\r/\rBob Smith\r/\r\r") << session_text();
  EXPECT_EQ(interp.automation_active, 3);
  EXPECT_EQ(words.count, 0);   // the line buffer is left empty
}

TEST_F(CommandFile, LinesAreCutAndTheFileEnds) {
  const std::string long_line(300, 'X');
  struct Case {
    const char* what;
    std::string file, sent;
  };
  // Of the 300 X's, 253 go out and the other 47 are dropped, not sent as a second line. A last
  // line without a line end, like TWO, is still sent. The NUL case needs its length of 11, or the
  // string would stop at the NUL.
  const Case cases[] = {
      {"a long line's tail is dropped", long_line + "\r\nNEXT\n", std::string(253, 'X') + "\rNEXT\r"},
      {"an empty line is a CR", "ONE\r\n\r\nTWO", "ONE\r\rTWO\r"},
      {"^Z ends the file", "ONE\r\n\x1aTWO\r\n", "ONE\r"},
      {"NUL ends the file", std::string("ONE\r\n\0TWO\r\n", 11), "ONE\r"},
  };
  for (const Case& c : cases) {
    script = ScriptHost{};
    write_file("CUT.CMD", c.file);
    EXPECT_EQ(command_file_run("CUT.CMD"), 0) << c.what;
    EXPECT_EQ(script.sent, c.sent) << c.what;
  }
}

TEST_F(CommandFile, TextDownloadSwitchesTheCaptureOn) {
  write_file("TEXT.CMD", "DOWNLOAD TEXT anything\r\n");
  app.log_off = 1;
  EXPECT_EQ(command_file_run("TEXT.CMD"), 0);
  EXPECT_EQ(script.sent, "");
  EXPECT_EQ(app.log_off, 0);
  EXPECT_NE(session_text().find("SESSION.TMP is now capturing session."), std::string::npos);
}

TEST_F(CommandFile, MissingFileBeepsAndSendsNothing) {
  // The count runs on across tests, so only the difference means anything.
  int beeps = notify_beep_count();
  EXPECT_EQ(command_file_run("NONE.CMD"), 0);
  EXPECT_EQ(notify_beep_count() - beeps, 3);
  EXPECT_EQ(script.sent, "");
}

TEST_F(CommandFile, CarbonCopyFileSendsItsFirstLineOnly) {
  // The composer's list may fill all 255 characters.
  std::string list = "ALICE";
  while (list.size() < 255) list += ",BOB";
  // 255 is more than the 253 characters an ordinary line keeps, so this form must not share that
  // limit.
  list.resize(255);
  write_file("M7.cc", list + "\r\nCAROL\r\nrem not a keyword here\r\n");
  EXPECT_EQ(command_file_run("M7.CC"), 0);
  EXPECT_EQ(script.sent, list + "\r");   // no prompt wait: nothing else goes out

  script = ScriptHost{};
  // A blank first line sends nothing, and DAVE is not taken in its place.
  write_file("M8.CC", "   \r\nDAVE\r\n");
  command_file_run("M8.CC");
  EXPECT_EQ(script.sent, "");
}

TEST_F(CommandFile, SigScriptRunsOnlyWithItsSwitchAndCanCancel) {
  snprintf(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles");
  current_sig = 0;
  write_file("PC.CMD", "HIGH 5\r\n");
  cfg->SigFlags[0] = kSigOn;
  EXPECT_EQ(sig_command_script(), 0);
  EXPECT_EQ(script.sent, "");

  cfg->SigFlags[0] = kSigOn | kSigAuxScript;
  EXPECT_EQ(sig_command_script(), 0);
  // The closing "/" follows a script that ran to its end; the cancelled one below sends none.
  EXPECT_EQ(script.sent, "HIGH 5\r/\r");

  script = ScriptHost{};
  write_file("PC.CMD", "HIGH 5\r\ncancel\r\n");
  EXPECT_EQ(sig_command_script(), 1);
  EXPECT_EQ(script.sent, "HIGH 5\r");
}

// The gateway answers the program's logon with its prompt, and every "/"
// with the prompt again.
void gateway_answers(ScriptHost& s) {
  s.on("ftp.quorra.test\r\r\r", "Password:\r\n230 Guest login ok.\r\nFTP> ");
  // One key for each further "/" since the logon's three CRs, so that every one finds the prompt.
  s.on("\r\r\r/\r", "FTP> ");
  s.on("\r\r\r/\r/\r", "FTP> ");
  s.on("\r\r\r/\r/\r/\r", "FTP> ");
  s.on("cd \"/pub\"\r/\r", "250 CWD command successful.\r\nFTP> ");
}

TEST_F(CommandFile, FtpLinesLogOnOnceAndRecordTheirFetches) {
  write_file("GET.CMD",
             "DOFTP\r\n"
             "FTP ftp.quorra.test/pub/readme.txt\r\n"
             "FTP ftp.quorra.test pub tools.tar.gz\r\n");
  // The old list must be replaced, not added to.
  write_file("FTP.TMP", "OLD.TXT\r\n");
  gateway_answers(script);
  EXPECT_EQ(command_file_run("GET.CMD"), 0);
  const std::string& sent = script.sent;
  size_t logon = sent.find("GO INTERNET FTP\r");
  ASSERT_NE(logon, std::string::npos) << sent;
  EXPECT_EQ(sent.find("GO INTERNET FTP\r", logon + 1), std::string::npos) << sent;
  EXPECT_EQ(sent.find("/LEN 0\r"), 0u);
  // The path's slashes part the words; the directory is entered once.
  EXPECT_NE(sent.find("cd \"/pub\"\r"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("cd \"/pub\"\r", sent.find("cd \"/pub\"\r") + 1), std::string::npos) << sent;
  EXPECT_NE(sent.find("binary\rget \"readme.txt\"\r"), std::string::npos) << sent;
  // The local name keeps only the last dot: tools.tar.gz is stored, and recorded, as tools-tar.gz.
  EXPECT_NE(sent.find("binary\rget \"tools.tar.gz\" tools-tar.gz\r"), std::string::npos) << sent;
  EXPECT_EQ(read_file("FTP.TMP"), "readme.txt\r\ntools-tar.gz\r\n");
  EXPECT_EQ(ftp_gateway.downloads, 1);
}

TEST_F(CommandFile, FtpLineFailsWithoutTheGatewayPromptAndTheFileGoesOn) {
  write_file("GET.CMD", "FTP nowhere.test readme.txt\r\nSHOW AFTER\r\n");
  // The host falls back to MAIN> with no FTP> prompt, so the line is given up before any get and
  // no host is remembered.
  script.on("nowhere.test\r\r\r", "ftp: nowhere.test: Unknown host\r\nMAIN> ");
  EXPECT_EQ(command_file_run("GET.CMD"), 0);
  EXPECT_EQ(script.sent.find("get "), std::string::npos) << script.sent;
  EXPECT_NE(script.sent.find("SHOW AFTER\r"), std::string::npos) << script.sent;
  EXPECT_FALSE(file_exists("FTP.TMP"));
  EXPECT_STREQ(ftp_gateway.last_host, "");
}

}  // namespace
