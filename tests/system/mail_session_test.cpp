// One automated session of the orvik program ("orvik exit", headless)
// against the test service: queued mail goes out, new mail comes in.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "store/mailbox.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

const char* const kPassword = "Secr3tPw";
const std::string kPicture = std::string("GIF89a\x01\x02\x00\xff\x1a\x18", 12) + std::string(3000, '\x7f');

class MailSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/mail " + state_ + "/att " + state_ + "/ws/JSMITH").c_str()), 0);
    write_file(state_ + "/users.json",
               std::string("{\"JSMITH\": {\"password\": \"") + kPassword +
                   "\", \"name\": \"John Smith\"}, \"ALICE\": \"a\", \"BOB\": \"b\", \"CAROL\": \"c\"}");
    write_file(state_ + "/ws/JSMITH/FRIENDS.DIS", "ALICE, CAROL\r\n");
    write_file(state_ + "/att/pic.gif", kPicture);
    write_file(state_ + "/mail/JSMITH.json",
               "[{\"from\": \"ALICE\", \"subj\": \"Lunch\", \"date\": \"7-DEC-2026 09:05\","
               "  \"text\": \"Meet at noon?\\n\"},"
               " {\"from\": \"BOB\", \"subj\": \"Pictures\", \"date\": \"8-DEC-2026 10:00\","
               "  \"binary_file\": \"att/pic.gif\"}]");
    write_file(state_ + "/config.json", "{}");
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  // The orvik directory: settings for this user and this service.
  void settings_for_service() {
    app_reset();
    settings_load();
    snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
    password_put(kPassword);
    snprintf(cfg->RealName, sizeof cfg->RealName, "John Smith");
    snprintf(cfg->Access, sizeof cfg->Access, "Direct");
    snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", service_.port());
    cfg->CommPort = 1;
    cfg->BaudRate = 19200;
    cfg->Protocol = 4;
    settings_save();
  }

  // A queued item with its text file, as the composer leaves it.
  int queue(const char* to, const char* subject, const char* status, MailOrigin origin,
            const char* text, const char* file = "") {
    int n = mail_new_message_file();
    char name[32];
    snprintf(name, sizeof name, "M%d.mai", n);
    write_file(name, text);
    mail_new_outgoing(to, subject, file, status, origin);
    return n;
  }

  int run_orvik(const std::string& args) {
    const char* bin = getenv("ORVIK_BIN");
    if (!bin) {
      ADD_FAILURE() << "ORVIK_BIN is not set";
      return -1;
    }
    write_file("keys.txt", "");
    std::string cmd = "ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_COM1= " + std::string(bin) +
                      "/orvik " + args + " > out.txt 2>&1 < /dev/null";
    int status = system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<mail_record> records() {
    std::string dat = read_file("EMAIL.DAT");
    std::vector<mail_record> out(dat.size() / sizeof(mail_record));
    if (!out.empty()) memcpy(out.data(), dat.data(), out.size() * sizeof(mail_record));
    return out;
  }

  std::string state_;
  Service service_;
};

TEST_F(MailSession, QueuedMailGoesOutAndNewMailComesIn) {
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  settings_for_service();
  mailbox_reset();
  mailbox_startup();
  queue("ALICE", "Plain hello", "PENDING", kOriginMail, "Hello Alice.\r\nSecond line.\r\n");
  int cc = queue("BOB", "Copied", "PENDING_CC", kOriginMail, "For Bob and Carol.\r\n");
  write_file("M" + std::to_string(cc) + ".cc", "CAROL\r\n");
  queue("FRIENDS.DIS", "To my friends", "PENDING", kOriginMail, "Hello friends.\r\n");
  queue("joe@example.com", "Net hello", "PENDING", kOriginInternet, "Hello from afar.\r\n");
  write_file("report.bin", std::string("\x01\x02\x03\x00binary", 10) + std::string(2000, '\x05'));
  queue("ALICE", "With a file", "PENDING", kOriginFileMail, "", "report.bin");

  EXPECT_EQ(run_orvik("exit"), 0) << read_file("out.txt");
  std::string deliveries = read_file(state_ + "/deliveries.jsonl");
  for (const char* subject : {"Plain hello", "Copied", "To my friends", "Net hello", "With a file"}) {
    EXPECT_NE(deliveries.find(std::string("\"subj\": \"") + subject + "\""), std::string::npos)
        << subject << "\n" << deliveries << "\n" << read_file(state_ + "/log.txt").substr(0, 20000);
  }
  EXPECT_NE(deliveries.find("\"CAROL\""), std::string::npos);
  EXPECT_NE(deliveries.find("joe@example.com"), std::string::npos);

  std::vector<mail_record> recs = records();
  int sent = 0, unread = 0;
  const mail_record* picture = nullptr;
  for (size_t i = 1; i < recs.size(); i++) {
    if (recs[i].state == kStateSent) sent++;
    if (recs[i].state == kStateUnread) {
      unread++;
      EXPECT_STREQ(recs[i].status, "UNREAD");
      if (strcmp(recs[i].subject, "Pictures") == 0) picture = &recs[i];
    }
  }
  EXPECT_EQ(sent, 5);
  EXPECT_EQ(unread, 2);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, kKindFileMail);
  EXPECT_EQ(read_file(picture->file_name), kPicture);
  std::string texts = read_file("EMAIL.TXT");
  EXPECT_NE(texts.find("Meet at noon?"), std::string::npos);
  EXPECT_NE(texts.find("\r\n-*-\r\n"), std::string::npos);
  std::string log = read_file("session.log");
  EXPECT_EQ(log.rfind("Logged off at ", 0), 0u) << log;
  EXPECT_EQ(log.find("\r\n"), log.size() - 2);
}

}  // namespace
