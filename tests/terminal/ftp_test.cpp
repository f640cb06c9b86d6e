// tests/terminal/ftp_test.cpp -- the FTP window over the test service's
// gateway, reached from the online options of a real-time session: the
// listing, Enter on its lines, the GET Options Menu, F5's typed name, the
// download of what was fetched through the workspace and its deletion
// there; and the window's keys and byte rules against a scripted host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "kit/keys.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "tasks/ftp.h"
#include "tasks/plan.h"
#include "terminal/ftp_window.h"
#include "terminal/online.h"
#include "tests/session/script_host.h"
#include "tests/terminal/scripted_user.h"

namespace {

class FtpSession : public ServiceSession {
 protected:
  void SetUp() override {
    ServiceSession::SetUp();
    ASSERT_EQ(system("mkdir -p DL"), 0);
    snprintf(cfg->FilePath, sizeof cfg->FilePath, "DL");
    ftp_menu_build();
  }

  std::string fixture(const std::string& path) { return read_file(state_ + "/ftp/ftp.quorra.test/" + path); }
};

TEST_F(FtpSession, ListingFetchesAndTheWayDown) {
  app.ws_delete_after_ftp = 1;   // "z"
  notify_prompt_answers_set("ftp.quorra.test\ndata.bin");
  notify_answer_set(1);          // fetch now: yes; log off after: yes
  const std::vector<Step> steps = {
      {"MAIN>", "<Esc>6"},
      {" pub", "<Enter>", true, " pub"},                // a directory line: cd "pub"
      {"250 CWD", "<F1>", true},
      {"tools.tar.gz", "<Enter>", true, "tools.tar.gz"},   // a plain file: the GET menu
      {"GET Options Menu", "<Home><Enter>", true},      // GET as Binary File
      {"226 Transfer complete.", "<F5>", true},         // "data.bin" typed
      {"GET Options Menu", "<Home><Enter>", true},
      {"DATA.BIN remote", "<F9>", true},
  };
  run(steps);

  // The dir at the start, the cd from the listing, the dir of F1, the two
  // fetches, the exit and the way down, as the service received them.
  std::string log = read_file(state_ + "/log.txt");
  size_t at = 0;
  for (const char* line : {"GO INTERNET FTP<CR>", "ftp.quorra.test<CR>", "dir<CR>", "cd \"pub\"<CR>",
                           "dir<CR>", "binary<CR>", "get \"tools.tar.gz\" tools-tar.gz<CR>", "binary<CR>",
                           "get \"data.bin\"<CR>", "<- <^Z>", "WORK<CR>", "ZD<CR>", "tools-tar.gz<CR>",
                           "data.bin<CR>", "DELETE tools-tar.gz;*/noconfirm<CR>",
                           "DELETE data.bin;*/noconfirm<CR>", "Bye<CR>"}) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "not after the lines before it: " << line << "\n" << log;
    at = found + 1;
  }
  EXPECT_EQ(read_file("FTP.TMP"), "tools-tar.gz\r\ndata.bin\r\n");
  // Received under a name of eight and three, in the download directory.
  EXPECT_TRUE(read_file("DL/TOOLS-TA.GZ") == fixture("pub/tools.tar.gz")) << user.transcript;
  EXPECT_TRUE(read_file("DL/DATA.BIN") == fixture("pub/data.bin"));
  EXPECT_FALSE(file_exists(ws_ + "TOOLS-TAR.GZ"));
  EXPECT_FALSE(file_exists(ws_ + "DATA.BIN"));
  EXPECT_STREQ(notify_last_question(), "Auto-Logoff after downloads?");
  // The function-key line under the window.
  EXPECT_NE(user.screens[1].find("F1DIR  F2CD  F3BACK  F4TOP  F5GET  F6DISPLAY  F7CD+DIR  F8HELP  F9EXIT"),
            std::string::npos)
      << user.screens[1];
}

// Once the keys are used up, the window takes what the host still has to
// say, and the user leaves with F9.
uint16_t drain_then_leave() {
  for (int i = 0; i < 1000 && line_rx_ready(); i++) {
    if (IdleHook idle = kit_idle_hook()) idle();
  }
  return keyboard_word(kKeyF9);
}

// The window's keys and the host's bytes against a scripted host, the
// manual clock running every wait at once.
class FtpWindowKeys : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    video_reset();
    ftp_menu_build();
    ftp_gateway_reset();
    session.manual_mode = 1;
  }

  void TearDown() override {
    keyboard_set_end_handler(nullptr);
    SessionFixture::TearDown();
  }

  // The window run from the gateway's prompt with these keys; what was sent
  // after the opening "dir", without the XOFF and XON around each trim.
  std::string run_keys(const std::string& host_text, const char* keys) {
    script = ScriptHost{};
    script.say(host_text);
    keyboard_reset();
    keyboard_set_headless(1);
    keyboard_set_end_handler(drain_then_leave);
    keyboard_feed(keys);
    EXPECT_EQ(ftp_run(1), 0);
    EXPECT_EQ(script.sent.compare(0, 4, "dir\r"), 0) << script.sent;
    std::string sent = script.sent.substr(script.sent.find('\r') + 1);
    for (size_t at; (at = sent.find("\x13\x11")) != std::string::npos;) sent.erase(at, 2);
    return sent;
  }
};

TEST_F(FtpWindowKeys, EnterOnListingLines) {
  struct Case {
    const char* line;
    FtpLineAction action;
    const char* sent;
    const char* name;   // the current name after it
  };
  const Case cases[] = {
      {"total 12", kFtpLineIgnored, "", ""},
      {"FTP> dir", kFtpLineIgnored, "", ""},
      {"ftp> ", kFtpLineIgnored, "", ""},
      {"#", kFtpLineIgnored, "", ""},
      {"# 2", kFtpLineGet, "", "#"},
      {"", kFtpLineIgnored, "", ""},
      {"drwxr-xr-x   2 ftp  ftp  512 Dec 14 09:05 pub", kFtpLineCd, "cd \"pub\"\r", ""},
      {"lrwxrwxrwx   1 ftp  ftp  7 Dec 14 09:05 bin ->usr/bin", kFtpLineCd, "cd \"usr/bin\"\r", "usr/bin"},
      {"/pub/docs: ", kFtpLineCd, "cd \"/pub/docs:\"\r", ""},
      {"-rw-r--r--   1 ftp  ftp  4000 Dec 14 09:05 file.tar.gz", kFtpLineGet, "", "file.tar.gz"},
      {"README.TXT   1200", kFtpLineGet, "", "README.TXT"},
  };
  for (const Case& c : cases) {
    script = ScriptHost{};
    EXPECT_EQ(ftp_listing_line(c.line), c.action) << c.line;
    EXPECT_EQ(script.sent, c.sent) << c.line;
    if (c.name[0]) {
      EXPECT_STREQ(word(0), c.name) << c.line;
    }
  }
}

TEST_F(FtpWindowKeys, KeysSendTheirCommands) {
  struct Case {
    const char* what;
    const char* prompts;   // answers to the one-line prompts
    const char* keys;
    const char* sent;      // after the opening dir; ^Z (SUB) is the exit in a service session
    const char* list;      // FTP.TMP afterwards ("-" none)
  };
  const Case cases[] = {
      {"F1 F3 F4 F8", "", "<F1><F3><F4><F8><F9>", "dir\rcd ..\rcd \"/\"\rhelp\r\x1a", "-"},
      {"F2 cancelled sends nothing", "", "<F2><F9>", "\x1a", "-"},
      {"F7 cancelled still sends dir", "", "<F7><F9>", "dir\r\x1a", "-"},
      {"F2 and F7 answered", "pub\ndocs", "<F2><F7><F9>", "cd \"pub\"\rcd \"docs\"\rdir\r\x1a", "-"},
      {"F5 readme.txt binary", "readme.txt", "<F5><Home><Enter><F9>", "binary\rget \"readme.txt\"\r\x1a",
       "readme.txt\r\n"},
      {"F5 a.b.c as text", "a.b.c", "<F5><Home><Down><Enter><F9>", "ascii\rget \"a.b.c\" a-b.c\r\x1a", "a-b.c\r\n"},
      {"GET menu display records nothing", "notes.txt", "<F5>D<F9>",
       "get \"notes.txt\" tt\r\x1a", "-"},
      {"F6 records what it shows", "notes.txt", "<F6><F9>", "get \"notes.txt\" tt\r\x1a", "notes.txt\r\n"},
      {"a refused name sends nothing", "../etc/passwd", "<F5><Home><Enter><F9>", "\x1a", "-"},
      {"typed keys, then Enter", "", "ls -l<Enter><F9>", "ls -l\r\x1a", "-"},
      {"Ctrl-C and Ctrl-Z go out, Ctrl-Q is kept", "", "<Ctrl-C><Ctrl-Z><Ctrl-Q><Left><F9>", "\x03\x1a\x1a", "-"},
      {"GET menu EXIT ends the window", "x.bin", "<F5>E", "\x1a", "-"},
      {"Options HELP then EXIT", "", "<F10>H<Esc>E", "help\r\x1a", "-"},
  };
  for (const Case& c : cases) {
    remove("FTP.TMP");
    ftp_gateway.downloads = 0;
    notify_prompt_answers_set(c.prompts);
    EXPECT_EQ(run_keys("", c.keys), c.sent) << c.what;
    EXPECT_EQ(file_exists("FTP.TMP") ? read_file("FTP.TMP") : "-", c.list) << c.what;
    EXPECT_EQ(ftp_state, 1) << c.what;
  }
}

TEST_F(FtpWindowKeys, ModemWindowExitSendsQuitAndLogOffLogsOff) {
  session.manual_mode = 3;
  EXPECT_EQ(run_keys("", "<F9>"), "quit\r");
  session.manual_mode = 1;
  std::string sent = run_keys("", "<Esc>L");   // Log Off
  EXPECT_EQ(sent.substr(0, 1), "\x1a");
  EXPECT_NE(sent.find("Bye\r"), std::string::npos) << sent;
}

TEST_F(FtpWindowKeys, FirstRecordOfARunStartsANewList) {
  write_file("FTP.TMP", "OLD.BIN\r\n");
  notify_prompt_answers_set("new.bin\nnext.bin");
  notify_answer_set(0);   // not now: the list stays for later
  run_keys("", "<F5><Home><Enter><F5><Home><Enter><F9>");
  EXPECT_EQ(read_file("FTP.TMP"), "new.bin\r\nnext.bin\r\n");
  EXPECT_STREQ(notify_last_question(), "Download ALL new files NOW?");
  EXPECT_EQ(ftp_gateway.downloads, 0);
}

// A line that drops leaves the window and stops the session's automation,
// once what the host sent before is shown.
TEST_F(FtpWindowKeys, DroppedLineEndsTheWindow) {
  script.carrier = 0;
  ASSERT_EQ(session_capture_open(), 0);
  keyboard_reset();
  keyboard_set_headless(1);   // no keys, and no end to them: only the drop ends it
  script.say("last words\n");
  EXPECT_EQ(ftp_run(1), 0);
  session_capture_close();
  EXPECT_EQ(interp.automation_active, 0);
  EXPECT_NE(read_file("SESSION.TMP").find("last words\r\n"), std::string::npos);
}

TEST_F(FtpWindowKeys, HostBytesAndTrimming) {
  ASSERT_EQ(session_capture_open(), 0);
  // Controls in the range CR..ESC and XON/XOFF go, bit 7 goes, BEL sounds;
  // then a flood of lines: the window keeps a bounded tail of it.
  std::string text = std::string("a\rb\x1b[1m\x91\x93\xc3\x07", 11) + "\t|\n";
  for (int i = 0; i < 2000; i++) text += "line " + std::to_string(i) + " of the flood\n";
  text += std::string(40000, 'x') + "\nafter the long line\n";   // longer than the window
  int beeps = kit_beep_count();
  run_keys(text, "");
  session_capture_close();
  std::string captured = read_file("SESSION.TMP");
  EXPECT_EQ(captured.substr(0, 10), "ab[1mC\t|\r\n") << captured.substr(0, 20);
  EXPECT_NE(captured.find("line 1999 of the flood\r\n"), std::string::npos);
  EXPECT_NE(captured.find("after the long line\r\n"), std::string::npos);
  EXPECT_EQ(kit_beep_count() - beeps, 1);
  // The trims sent XOFF and XON around each cut.
  EXPECT_NE(script.sent.find("\x13\x11"), std::string::npos);
}

}  // namespace
