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
#include "tests/support/service_user.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

namespace {

const char* const kPassword = "Secr3tPw";
std::string random_text(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) c = char((x = x * 1103515245u + 12345u) >> 24);
  return s;
}

const std::string kPicture = std::string("GIF89a\x01\x02\x00\xff\x1a\x18", 12) + std::string(3000, '\x7f');

constexpr const char* kFarAddress =
    "carbon.copy.for.a.reader.with.a.rather.long.mailbox.name@far-away-example.org";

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
    service_user_settings(kPassword, service_.port());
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

  // The program with these arguments, typing these keys; its screens at
  // each <Dump> go to dump.txt.
  int run_orvik(const std::string& args, const std::string& keys = "") {
    const char* bin = getenv("ORVIK_BIN");
    if (!bin) {
      ADD_FAILURE() << "ORVIK_BIN is not set";
      return -1;
    }
    write_file("keys.txt", keys);
    std::string cmd = "ORVIK_HEADLESS=1 ORVIK_KEYS=keys.txt ORVIK_DUMP=dump.txt ORVIK_COM1= " + std::string(bin) +
                      "/orvik " + args + " > out.txt 2>&1 < /dev/null";
    int status = system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The five kinds of queued mail of these tests.
  void queue_five() {
    mailbox_reset();
    mailbox_startup();
    queue("ALICE", "Plain hello", "PENDING", kOriginMail, "Hello Alice.\r\nSecond line.\r\n");
    int cc = queue("BOB", "Copied", "PENDING_CC", kOriginMail, "For Bob and Carol.\r\n");
    char copies[32];
    snprintf(copies, sizeof copies, "M%d.cc", cc);
    // A copy list longer than a script line: the whole of it goes out.
    write_file(copies, std::string("CAROL, internet\"").append(kFarAddress).append("\"\r\n"));
    queue("FRIENDS.DIS", "To my friends", "PENDING", kOriginMail, "Hello friends.\r\n");
    queue("joe@example.com", "Net hello", "PENDING", kOriginInternet, "Hello from afar.\r\n");
    write_file("report.bin", std::string("\x01\x02\x03\x00binary", 10) + std::string(2000, '\x05'));
    queue("ALICE", "With a file", "PENDING", kOriginFileMail, "", "report.bin");
  }

  // How many times the service delivered a message with this subject.
  int delivered(const std::string& subject) {
    std::string all = read_file(state_ + "/deliveries.jsonl");
    std::string key = "\"subj\": \"" + subject + "\"";
    int n = 0;
    for (size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) n++;
    return n;
  }

  void set_faults(const std::string& faults) {
    write_file(state_ + "/config.json", "{\"faults\": {" + faults + "}}");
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
  queue_five();

  EXPECT_EQ(run_orvik("exit"), 0) << read_file("out.txt");
  std::string deliveries = read_file(state_ + "/deliveries.jsonl");
  for (const char* subject : {"Plain hello", "Copied", "To my friends", "Net hello", "With a file"}) {
    EXPECT_NE(deliveries.find(std::string("\"subj\": \"") + subject + "\""), std::string::npos)
        << subject << "\n" << deliveries << "\n" << read_file(state_ + "/log.txt").substr(0, 20000);
  }
  EXPECT_NE(deliveries.find("\"CAROL\""), std::string::npos);
  EXPECT_NE(deliveries.find(kFarAddress), std::string::npos);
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
  EXPECT_EQ(int(picture->kind), int(kKindFileMail));
  EXPECT_EQ(read_file(picture->file_name), kPicture);
  std::string texts = read_file("EMAIL.TXT");
  EXPECT_NE(texts.find("Meet at noon?"), std::string::npos);
  EXPECT_NE(texts.find("\r\n-*-\r\n"), std::string::npos);
  std::string log = read_file("session.log");
  EXPECT_EQ(log.rfind("Logged off at ", 0), 0u) << log;
  EXPECT_EQ(log.find("\r\n"), log.size() - 2);
}

const char* const kSubjects[] = {"Plain hello", "Copied", "To my friends", "Net hello", "With a file"};

// The line drops at a point of the mail part: every item is SENT exactly
// when the service has it, the rest stay queued, and the next session
// sends them once.
class MailDrop : public MailSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(MailDrop, InterruptedSessionLosesAndRepeatsNothing) {
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  set_faults(std::string("\"drop_at\": \"") + GetParam() + "\"");
  settings_for_service();
  queue_five();
  run_orvik("exit");
  std::vector<mail_record> first = records();
  ASSERT_GE(first.size(), 6u);
  int got = 0;
  for (const char* subject : kSubjects) got += delivered(subject);
  EXPECT_LT(got, 5) << "the line did not drop";
  for (size_t i = 1; i <= 5; i++) {
    const mail_record& r = first[i];
    int times = delivered(r.subject);
    EXPECT_LE(times, 1) << r.subject;
    EXPECT_EQ(r.state == kStateSent, times == 1) << r.subject << " state " << r.state;
    EXPECT_TRUE(r.state == kStateSent || r.state == kStatePending) << r.subject << " " << r.state;
  }
  set_faults("");
  run_orvik("exit");
  for (const char* subject : kSubjects) EXPECT_EQ(delivered(subject), 1) << subject;
  std::vector<mail_record> second = records();
  for (size_t i = 1; i <= 5 && i < second.size(); i++) {
    EXPECT_EQ(int(second[i].state), int(kStateSent)) << second[i].subject;
  }
}

INSTANTIATE_TEST_SUITE_P(Points, MailDrop,
                         ::testing::Values("to:2", "subj:3", "text:1", "upload", "cc"));

// Mail's attached files that the service offers under the names of the
// program's own files: the mailbox and the settings stay as they were, the
// files are kept under free names, and each mail shows its own file.
TEST_F(MailSession, AttachmentsOfferedUnderTheProgramsOwnNamesAreKeptApart) {
  const std::string report = random_text(4000);
  write_file(state_ + "/att/report.bin", report);
  write_file(state_ + "/mail/JSMITH.json",
             "[{\"from\": \"BOB\", \"subj\": \"Pictures\", \"date\": \"8-DEC-2026 10:00\","
             "  \"binary_file\": \"att/pic.gif\"},"
             " {\"from\": \"CAROL\", \"subj\": \"Report\", \"date\": \"9-DEC-2026 11:00\","
             "  \"binary_file\": \"att/report.bin\"}]");
  set_faults("\"offer_as\": [\"EMAIL.DAT\", \"orvik.cfg\"]");
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  settings_for_service();
  mailbox_reset();
  mailbox_startup();
  const std::string settings = read_file("ORVIK.CFG"), mailbox = read_file("EMAIL.DAT");
  ASSERT_FALSE(mailbox.empty());
  write_file("TMP1.BIN", "left by an earlier session");   // the download asked for is taken

  EXPECT_EQ(run_orvik("exit"), 0) << read_file("out.txt");
  EXPECT_TRUE(read_file("ORVIK.CFG") == settings);
  std::string now = read_file("EMAIL.DAT");
  EXPECT_EQ(now.size(), mailbox.size() + 2 * sizeof(mail_record));
  for (const std::string& file : {kPicture, report})
    EXPECT_EQ(now.find(file.substr(100, 400)), std::string::npos) << "an attached file in the mailbox";
  const std::string want[] = {kPicture, report};
  int seen = 0;
  for (const mail_record& r : records()) {
    int which = strcmp(r.subject, "Pictures") == 0 ? 0 : strcmp(r.subject, "Report") == 0 ? 1 : -1;
    if (which < 0) continue;
    seen++;
    EXPECT_EQ(int(r.kind), int(kKindFileMail)) << r.subject;
    EXPECT_STRNE(r.file_name, "_MISSING.BIN") << r.subject;
    EXPECT_TRUE(read_file(r.file_name) == want[which]) << r.subject << " " << r.file_name;
  }
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(file_exists("PARTIAL.LST"));   // both arrived whole
}

// The session switches: with "OK to Send New Mail" off nothing goes out;
// with the Email master switch off nothing is fetched either; "Clear
// Mailbox of Old Mail" waits while new mail is announced, then runs once
// and turns itself off.
TEST_F(MailSession, SwitchesDecideWhatTheSessionDoes) {
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  settings_for_service();
  queue_five();
  auto set_flags = [](uint16_t on, uint16_t off) {
    settings_load();
    cfg->SessionFlags = uint16_t((cfg->SessionFlags | on) & ~off);
    settings_save();
  };
  auto unread = [this]() {
    int n = 0;
    for (const mail_record& r : records()) n += r.state == kStateUnread;
    return n;
  };

  set_flags(kClearMailbox, kSendMail);
  EXPECT_EQ(run_orvik("exit"), 0);
  for (const char* subject : kSubjects) EXPECT_EQ(delivered(subject), 0) << subject;
  EXPECT_EQ(unread(), 2);                       // fetched
  settings_load();
  EXPECT_TRUE(cfg->SessionFlags & kClearMailbox);  // postponed: new mail was announced

  write_file(state_ + "/mail/JSMITH.json",
             "[{\"from\": \"ALICE\", \"subj\": \"Later\", \"text\": \"More.\\n\"}]");
  set_flags(kSendMail, kEmailMaster);
  EXPECT_EQ(run_orvik("exit"), 0);
  for (const char* subject : kSubjects) EXPECT_EQ(delivered(subject), 0) << subject;
  EXPECT_EQ(unread(), 2);                       // nothing fetched

  write_file(state_ + "/mail/JSMITH.json", "[]");
  set_flags(kEmailMaster | kSendMail | kRetrieveMail, 0);
  EXPECT_EQ(run_orvik("exit"), 0);
  for (const char* subject : kSubjects) EXPECT_EQ(delivered(subject), 1) << subject;
  settings_load();
  EXPECT_FALSE(cfg->SessionFlags & kClearMailbox);  // ran once, then off
  EXPECT_NE(read_file(state_ + "/log.txt").find("dele/all"), std::string::npos);
}

// A list made in the shell goes to the service at the next session, and a
// mail to it then reaches every member; the monthly usage counts the
// sessions orvik logged.
TEST_F(MailSession, AListMadeInTheShellReachesEveryMember) {
  ASSERT_EQ(service_.start(state_, "direct"), 0);
  settings_for_service();
  // Email, Message BROADCAST, CREATE New List; two user names and an address; Quit.
  ASSERT_EQ(run_orvik("", "emcpals<Enter>alice bob<Enter>joe@example.com<Enter><Enter><Esc><Esc><Esc>q"), 0)
      << read_file("out.txt");
  const std::string members = "ALICE\r\nBOB\r\ninternet\"joe@example.com\"\r\n";
  EXPECT_EQ(read_file("PALS.DIS"), members);
  std::vector<mail_record> all = records();
  ASSERT_EQ(all.size(), 2u);
  int kind = all[1].kind, state = all[1].state;
  EXPECT_EQ(kind, kKindListUpdate);
  EXPECT_EQ(state, kStatePending);

  EXPECT_EQ(run_orvik("exit"), 0) << read_file("out.txt");
  // The service keeps text files with its own line ends.
  EXPECT_EQ(read_file(state_ + "/ws/JSMITH/PALS.DIS"), "ALICE\nBOB\ninternet\"joe@example.com\"\n");
  state = records().at(1).state;
  EXPECT_EQ(state, kStateSent);

  mailbox_reset();
  mailbox_startup();
  queue("PALS.DIS", "To my pals", "PENDING", kOriginMail, "Hello pals.\r\n");
  EXPECT_EQ(run_orvik("exit"), 0) << read_file("out.txt");
  std::string deliveries = read_file(state_ + "/deliveries.jsonl");
  size_t at = deliveries.find("\"subj\": \"To my pals\"");
  ASSERT_NE(at, std::string::npos) << deliveries;
  size_t from = deliveries.rfind('\n', at) + 1;
  std::string delivery = deliveries.substr(from, deliveries.find('\n', at) - from);
  for (const char* member : {"\"ALICE\"", "\"BOB\"", "joe@example.com"}) {
    EXPECT_NE(delivery.find(member), std::string::npos) << member << "\n" << delivery;
  }

  // Two sessions in session.log, each of the minutes the service billed.
  std::string log = read_file("session.log");
  int minutes = 0, sessions = 0;
  for (size_t p = log.find("Session Time: "); p != std::string::npos; p = log.find("Session Time: ", p + 1)) {
    minutes += atoi(log.c_str() + p + 14);
    sessions++;
  }
  ASSERT_EQ(sessions, 2) << log;
  time_t now = time(nullptr);
  char month[8];
  strftime(month, sizeof month, "%b", localtime(&now));
  // Utilities, Calculate Monthly Usage, the month; the result held until a key.
  ASSERT_EQ(run_orvik("", std::string("uc") + month + "<Enter><Dump>x<Esc><Esc>q"), 0) << read_file("out.txt");
  char want[80];
  snprintf(want, sizeof want, " Total for %c%c%c: %d minutes (2 sessions)", toupper(month[0]), toupper(month[1]),
           toupper(month[2]), minutes);
  EXPECT_NE(read_file("dump.txt").find(want), std::string::npos) << want << "\n" << log;
}

}  // namespace
