// The reader over a forum file that a session against the test service
// fetched and imported; a reply with quoting made in it goes out with the
// next session, as a reply on the service.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "reader/reader.h"
#include "session/driver.h"
#include "shell/reader_items.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/plan.h"
#include "tests/reader/reader_fixture.h"
#include "tests/session/live_session.h"
#include "tests/support/service.h"
#include "tests/support/service_user.h"
#include "tests/tasks/sig_setup.h"

namespace {

const char* const kPassword = "Secr3tPw";
// Posting is on as well as retrieving, because the second session has to send the reply written
// after the first.
constexpr uint16_t kReadAndPost = kSigOn | kSigScheduled | kSigRetrieve | kSigPost;

// The service's forum posts, as "reply_to|text" lines.
const char* const kPostsScript = R"(import json, os, sys
p = os.path.join(sys.argv[1], "forum_posts.jsonl")
for l in (open(p) if os.path.exists(p) else []):
    d = json.loads(l)
    print("%d|%s" % (d["reply_to"], json.dumps(d["text"])))
)";

// Runs the reader against a live test service: its state folder is filled first, then sessions
// fetch from it and post to it, and the posts are read back from that folder.
class ReaderSession : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/sigs").c_str()), 0);
    write_file("posts.py", kPostsScript);
    tasks_install();
    service_user_settings(kPassword, 0);
    cfg->SessionFlags = kSigMaster | kGetSigMessages | kPostSigMessages;
    unsetenv("ORVIK_COM1");
    sigs_setup({{"PC Compatibles", "DEF", kReadAndPost, {{"General", 1}, {"Hardware", 1}, {"Software", 1}}}});
    // The password comes from the same constant as the settings above, so that the caller and the
    // service agree on it.
    write_file(state_ + "/users.json", std::string("{\"JSMITH\": {\"password\": \"") + kPassword +
                                           "\", \"name\": \"John Smith\", \"default_sig\": \"PC\"}}");
    // The user's high is 100, just below messages 101 and 102, and the test expects both to arrive
    // as unread.
    write_file(state_ + "/sigs/PC.json",
               "{\"code\": \"COM\", \"name\": \"PC Compatibles\", \"topics\": [\"General\", \"Hardware\", \"Software\"],"
               " \"messages\": ["
               "{\"number\": 101, \"date\": \"10-DEC-2026 10:00\", \"topic\": \"General\", \"subj\": \"Welcome\","
               " \"from\": \"SYSOP\", \"to\": \"ALL\", \"reply_to\": 0, \"text\": \"Hello all.\\n\"},"
               "{\"number\": 102, \"date\": \"11-DEC-2026 10:00\", \"topic\": \"Software\", \"subj\": \"Editors\","
               " \"from\": \"ALICE\", \"to\": \"JSMITH\", \"reply_to\": 0, \"text\": \"Which one?\\nAny.\\n\"}],"
               " \"users\": {\"JSMITH\": {\"name\": \"John Smith\", \"high\": 100}}}");
    write_file(state_ + "/config.json", "{\"greet_quiet\": 0.3, \"faults\": {}}");
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    // The port is asked for only once the service has started, and the session then dials this
    // address.
    snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", service_.port());
  }

  void TearDown() override {
    service_.stop();
    clock_use_real();
    ReaderTest::TearDown();
  }

  // One automated session, then the import of what it captured.
  void session_then_import() { live_session_automated(10, true); }

  // Runs the script written in SetUp, by a relative name, so the current folder must still be the
  // one it was written to. Each post comes back as one line, since json.dumps writes line ends
  // inside the text as \n. If the script can't be run the result is empty, and the comparison in
  // the test fails.
  std::string posts() {
    std::string out;
    if (FILE* p = popen(("python3 posts.py '" + state_ + "'").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  std::string state_;
  Service service_;
};

}  // namespace

TEST_F(ReaderSession, ReplyWithQuotingGoesOutAsAReply) {
  cfg->SigHighMsg[0] = 1;   // the forum was visited before: its new messages are read
  session_then_import();
  ASSERT_TRUE(file_exists("PC.FRM"));
  start_shell();
  current_sig = 0;
  sig_record_load();
  EXPECT_EQ(int(cfg->SigNewCount[0]), 2);
  // The dump shows the directory before anything is opened. Down and Enter open 102, Alt-F9 starts
  // the reply with quoting, and the typed line follows the quoted ones. The last Esc leaves the
  // reader.
  keys("<Dump><Down><Enter><Alt-F9><Enter>Try the blue one.<Esc>y<Esc>");
  read_marker_action(0);
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(directory_column(screens.at(0)), (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(row_of(screens[0], 1)[0], '*');
  // Only 102 was opened, so the count falls from 2 to 1 and 101 stays unread.
  EXPECT_EQ(int(cfg->SigNewCount[0]), 1);
  ASSERT_EQ(mail_find_number(1), 0);
  EXPECT_EQ(int32_t(mailbox.rec.reply_to), 102);
  // The 22 characters are 5 for ".LT" and its line end, 13 for the first quoted line and its line
  // end, and 4 for ">Any", so the comparison stops before the full stop.
  EXPECT_EQ(read_file("M1.mai").substr(0, 22), ".LT\r\n>Which one?\r\n>Any");

  session_then_import();
  // The post carries 102 as the message it replies to. Its lines end in a bare newline, where the
  // stored mail file has CR and LF, and the quoted lines stand between .LT and .EL ahead of the
  // typed text.
  EXPECT_EQ(posts(), "102|\".LT\\n>Which one?\\n>Any.\\n.EL\\nTry the blue one.\\n\"\n");
  // The record is looked up again because the session may have changed it since mailbox.rec was
  // last filled.
  ASSERT_EQ(mail_find_number(1), 0);
  EXPECT_EQ(int(mailbox.rec.state), int(kStateSent));
}
