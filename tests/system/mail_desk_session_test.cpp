// The mail desk end to end: the orvik program, headless, driven by keys as
// a user drives it; mail written in the composer goes out in the next
// session and arrives at the test service whole.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "store/mailbox.h"
#include "tests/support/service_user.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

class MailDeskSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/mail").c_str()), 0);
    write_file(state_ + "/users.json",
               "{\"JSMITH\": {\"password\": \"Pw4Test\", \"name\": \"John Smith\"},"
               " \"ALICE\": \"a\", \"BOB\": \"b\", \"CAROL\": \"c\", \"DAVE\": \"d\"}");
    write_file(state_ + "/mail/JSMITH.json",
               "[{\"from\": \"ALICE\", \"subj\": \"Lunch\", \"date\": \"7-DEC-2026 09:05\","
               "  \"text\": \"Meet at noon?\\n\"}]");
    write_file(state_ + "/config.json", "{}");
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    app_reset();
    settings_load();
    service_user_settings("Pw4Test", service_.port());
    settings_save();
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  int run_orvik(const std::string& keys) {
    const char* bin = getenv("ORVIK_BIN");
    if (!bin) {
      ADD_FAILURE() << "ORVIK_BIN is not set";
      return -1;
    }
    write_file("keys.txt", keys);
    std::string cmd = std::string("ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ORVIK_COM1= ")
                          .append(bin)
                          .append("/orvik > out.txt 2>&1 < /dev/null");
    int status = system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The service's records of the messages delivered with this subject.
  std::vector<std::string> delivered(const std::string& subject) {
    std::string all = read_file(state_ + "/deliveries.jsonl");
    std::vector<std::string> out;
    for (size_t at = 0; at < all.size();) {
      size_t nl = all.find('\n', at);
      std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (line.find("\"subj\": \"" + subject + "\"") != std::string::npos) out.push_back(line);
      at = nl == std::string::npos ? all.size() : nl + 1;
    }
    return out;
  }

  std::vector<mail_record> records() {
    std::string dat = read_file(kEmailDat);
    std::vector<mail_record> out(dat.size() / sizeof(mail_record));
    if (!out.empty()) memcpy(out.data(), dat.data(), out.size() * sizeof(mail_record));
    return out;
  }

  std::string state_;
  Service service_;
};

// A new mail with three copies goes out; the mail that came in is read
// with READ NEW and answered; the answer goes out in the next session;
// then the first mail, sent, is put back with another recipient and goes
// out once more, once.
TEST_F(MailDeskSession, ComposedMailIsDeliveredAndAnswered) {
  // Keys typed ahead are read by the session's waits: each run ends with
  // the session it starts.
  EXPECT_EQ(run_orvik("ec"                                  // Email, CREATE NEW Message
                      "ALICE<Enter>Hello Alice<Enter><Enter>"   // To, Subject, no file
                      "Line one<Enter>Line two<Esc>y"           // the text, Ok to Send
                      "yBOB CAROL DAVE<Enter><Enter>"           // three copies on one line
                      "<Esc><F1>"),
            0)
      << read_file("out.txt");
  ASSERT_EQ(delivered("Hello Alice").size(), 1u) << read_file(state_ + "/log.txt").substr(0, 20000);
  EXPECT_EQ(run_orvik("er<Dump><F3>See you there.<Esc>yn<Esc><F1>"), 0) << read_file("out.txt");
  EXPECT_EQ(run_orvik("es<Enter><F8><End><BS><BS><BS><BS><BS>BOB<Enter><Enter><Esc><Esc><F1>"), 0)
      << read_file("out.txt");

  std::vector<std::string> hello = delivered("Hello Alice");
  ASSERT_EQ(hello.size(), 2u) << read_file(state_ + "/deliveries.jsonl") << read_file("out.txt");
  for (const char* name : {"ALICE", "BOB", "CAROL", "DAVE"}) {
    EXPECT_NE(hello[0].find(std::string("\"") + name + "\""), std::string::npos) << name << hello[0];
  }
  EXPECT_NE(hello[0].find("\"text\": \"Line one\\nLine two\\n\""), std::string::npos) << hello[0];
  EXPECT_NE(hello[1].find("\"to\": [\"BOB\"]"), std::string::npos) << hello[1];

  std::vector<std::string> reply = delivered("RE: Lunch");
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_NE(reply[0].find("\"to\": [\"ALICE\"]"), std::string::npos) << reply[0];
  EXPECT_NE(reply[0].find("See you there."), std::string::npos) << reply[0];

  std::string dump = read_file("dump.txt");
  EXPECT_NE(dump.find("Meet at noon?"), std::string::npos) << dump.substr(0, 2100);
  std::vector<mail_record> recs = records();
  for (const mail_record& r : recs) {
    if (r.number > 0 && strcmp(r.from_id, "JSMITH") == 0) {
      EXPECT_EQ(int(r.state), int(kStateSent)) << r.subject;
    }
  }
}

}  // namespace
