// tests/tasks/forum_session_test.cpp -- whole automated sessions with SIG
// visits, through the modem emulator against the bundled test service: the
// first visit, reading and posting, the topic list, the topic selection,
// the read methods, and a line dropped at each point of a forum visit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "session/driver.h"
#include "session/hooks.h"
#include "session/host.h"
#include "session/line.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/plan.h"
#include "tests/support/service_user.h"
#include "tests/session/live_session.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"
#include "tests/tasks/sig_setup.h"

namespace {

const char* const kPassword = "Secr3tPw";
// The program's clock runs this much faster than the service's: every
// prompt costs the reader a pass of silence.
constexpr unsigned kClockScale = 10;

constexpr int kInsiders = 0;   // a SIG of ALICE's alone
constexpr int kPc = 1;         // the user's home SIG ("DEF"), last in the list, visited first
constexpr uint16_t kReadAndPost = kSigOn | kSigScheduled | kSigRetrieve | kSigPost;
const std::vector<TopicSetup> kPcTopics = {{"General", 1}, {"Hardware", 1}, {"Software", 1}, {"Sale Wanted", 1}};

// The PC forum's messages 101-108 in four topics; 104 and 107 are to JSMITH.
std::string pc_messages() {
  struct M {
    int number, day;
    const char *topic, *subj, *from, *to;
    int reply_to;
  };
  const M ms[] = {{101, 10, "General", "Welcome", "SYSOP", "ALL", 0},
                  {102, 11, "Hardware", "Disk drives", "ALICE", "ALL", 0},
                  {103, 12, "General", "RE: Welcome", "BOB", "SYSOP", 101},
                  {104, 13, "Software", "Editors", "ALICE", "JSMITH", 0},
                  {105, 14, "Hardware", "RE: Disk drives", "BOB", "ALICE", 102},
                  {106, 15, "General", "RE: Welcome", "ALICE", "BOB", 103},
                  {107, 16, "Sale Wanted", "Modem for sale", "BOB", "JSMITH", 0},
                  {108, 17, "Software", "RE: Editors", "BOB", "ALICE", 104}};
  std::string out;
  for (const M& m : ms) {
    char one[320];
    snprintf(one, sizeof one,
             "%s{\"number\": %d, \"date\": \"%d-DEC-2026 10:%02d\", \"topic\": \"%s\", \"subj\": \"%s\","
             " \"from\": \"%s\", \"to\": \"%s\", \"reply_to\": %d, \"text\": \"Text of %d.\\n\"}",
             out.empty() ? "" : ", ", m.number, m.day, m.day, m.topic, m.subj, m.from, m.to, m.reply_to, m.number);
    out += one;
  }
  return "[" + out + "]";
}

// Questions about the service's state, answered by a small Python script
// over its files: sig(ID), member(ID) (JSMITH's entry), posts() (the forum
// posts in order), add(ID, field=value ...) (a new message).
const char* const kStateScript = R"(import json, os, sys
S = sys.argv[1]
def path(sid): return os.path.join(S, "sigs", sid + ".json")
def sig(sid): return json.load(open(path(sid)))
def member(sid): return sig(sid).get("users", {}).get("JSMITH")
def posts():
    p = os.path.join(S, "forum_posts.jsonl")
    return [json.loads(l) for l in open(p)] if os.path.exists(p) else []
def add(sid, **m):
    d = sig(sid)
    d["messages"].append(m)
    json.dump(d, open(path(sid) + ".new", "w"))
    os.replace(path(sid) + ".new", path(sid))
print(json.dumps(eval(sys.argv[2])))
)";

class ForumSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/sigs").c_str()), 0);
    write_file("state.py", kStateScript);
    live_session_reset();
    tasks_install();
    service_user_settings(kPassword, 0);   // the port once the service runs
    cfg->SessionFlags = kSigMaster | kGetSigMessages | kPostSigMessages;
    unsetenv("ORVIK_COM1");
    mailbox_reset();
    sig_table_reset();
    mailbox_startup();
    sigs_setup({{"Insiders", "COM", kReadAndPost, {}}, {"PC Compatibles", "DEF", kReadAndPost, kPcTopics}});
  }

  void TearDown() override {
    service_.stop();
    clock_use_real();
    ScratchDir::TearDown();
  }

  // Starts the service; `member` (JSON members) makes JSMITH a member of the
  // PC forum who joined before, else the first visit joins.
  void serve(const std::string& member = "", const std::string& faults = "") {
    write_file(state_ + "/users.json",
               std::string("{\"JSMITH\": {\"password\": \"") + kPassword +
                   "\", \"name\": \"John Smith\", \"default_sig\": \"PC\"}, \"ALICE\": \"a\", \"BOB\": \"b\"}");
    std::string users = member.empty() ? "" : ", \"users\": {\"JSMITH\": {\"name\": \"John Smith\", " + member + "}}";
    write_file(state_ + "/sigs/PC.json",
               "{\"code\": \"COM\", \"name\": \"PC Compatibles\", "
               "\"topics\": [\"General\", \"Hardware\", \"Software\", \"Sale Wanted\"], \"messages\": " +
                   pc_messages() + users + "}");
    write_file(state_ + "/sigs/INNER.json",
               "{\"code\": \"COM\", \"name\": \"Insiders\", \"members\": [\"ALICE\"], \"messages\": "
               "[{\"number\": 7, \"subj\": \"First\", \"from\": \"ALICE\", \"text\": \"Hello.\\n\"}]}");
    set_faults(faults);
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", service_.port());
  }

  void set_faults(const std::string& faults) {
    write_file(state_ + "/config.json", "{\"greet_quiet\": 0.3, \"faults\": {" + faults + "}}");
  }

  void run_session() { live_session_automated(kClockScale, false); }

  // The service's answer to a question of kStateScript, as JSON.
  std::string state(const std::string& question) { return service_state(state_, question); }

  // Two posts of the PC forum: a new message and a reply to 104.
  void queue_posts() {
    post_ = post_queue(kPc, "ALL", "Printer drivers", "Hardware", 0, "Which driver?\r\nThanks.\r\n");
    reply_ = post_queue(kPc, "ALICE", "RE: Editors", "", 104, "I use the blue one.\r\n");
  }

  // The PC forum was read in an earlier session.
  void read_before() { cfg->SigHighMsg[kPc] = 1; }

  void only_pc_scheduled() { cfg->SigFlags[kInsiders] &= uint16_t(~kSigScheduled); }

  std::string capture() { return read_file("PC.TMP"); }

  // What the program does around a session: captures still waiting are
  // imported before it starts, and what it captured after it ends.
  void session_then_import() {
    EXPECT_EQ(captures_finish(), 0);
    run_session();
    if (app.session_completed && app.captures_waiting) captures_import();
  }

  std::string state_;
  Service service_;
  int post_ = 0, reply_ = 0;
};

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The message numbers of the header lines a capture holds, as often as they occur.
std::multiset<int> headers(const std::string& capture) {
  std::multiset<int> out;
  for (size_t at = 0; at < capture.size();) {
    size_t end = capture.find("\r\n", at);
    if (end == std::string::npos) end = capture.size();
    int number = 0;
    char month[4] = "";
    int year = 0;
    if (isdigit((unsigned char)capture[at]) &&
        sscanf(capture.c_str() + at, "%d %*d-%3[A-Z]-%d", &number, month, &year) == 3 && number > 100) {
      out.insert(number);
    }
    at = end + 2;
  }
  return out;
}

bool flag_on(int sig, uint16_t bit) { return (cfg->SigFlags[sig] & bit) != 0; }

// The first session joins the home SIG, fetches only its newest message,
// marks the forum read and then sends the topic selection; the nonmember
// SIG is refused and left.  After new messages arrive, the next session
// posts the queued message and reply, then reads what is new; the
// nonmember SIG's post stays queued.
TEST_F(ForumSession, FirstVisitThenPostsAndTheNewMessages) {
  ASSERT_NO_FATAL_FAILURE(serve());
  sigs_setup({{"Insiders", "COM", kReadAndPost, {}},
              {"PC Compatibles", "DEF", kReadAndPost | kSigTopicDefaults,
               {{"General", 1}, {"Hardware", 1}, {"Software", 1}, {"Sale Wanted", 0}}}});
  queue_posts();
  int elsewhere = post_queue(kInsiders, "ALL", "Let me in", "General", 0, "Please.\r\n");

  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  EXPECT_EQ(headers(capture()), (std::multiset<int>{108}));
  EXPECT_EQ(count_of(capture(), "\r\n-*-\r\n"), 1u);
  EXPECT_EQ(int(cfg->SigHighMsg[kPc]), 1);
  EXPECT_EQ(int(cfg->SigHighMsg[kInsiders]), 0);
  EXPECT_EQ(reader.sig_forum_captured[kPc], 1);
  EXPECT_EQ(reader.sig_forum_captured[kInsiders], 0);
  EXPECT_EQ(app.captures_waiting, 1);
  EXPECT_EQ(app.session_completed, 1);
  EXPECT_EQ(read_file("Insiders.TMP").find("-*-"), std::string::npos);
  EXPECT_NE(read_file("SESSION.TMP").find("nonmember"), std::string::npos);
  EXPECT_EQ(state("member(\"PC\")[\"name\"], member(\"PC\")[\"high\"], member(\"PC\")[\"cleared\"]"),
            "[\"John Smith\", 108, [\"Sale Wanted\"]]");
  EXPECT_FALSE(flag_on(kPc, kSigTopicDefaults));
  EXPECT_EQ(state("posts()"), "[]");
  for (int item : {post_, reply_, elsewhere}) EXPECT_EQ(item_state(item), kStatePending);

  // As if the Insiders had let the user in once: the refusal now comes
  // in the middle of the session, from the PC forum.
  cfg->SigHighMsg[kInsiders] = 1;
  state("add(\"PC\", number=109, topic=\"Hardware\", subj=\"Mice\", text=\"Two buttons.\\n\")");
  state("add(\"PC\", number=110, topic=\"General\", subj=\"Printers?\", text=\"Any?\\n\")");
  run_session();
  EXPECT_EQ(state("[(p[\"sig\"], p[\"to\"], p[\"subj\"], p[\"topic\"], p[\"reply_to\"], p[\"text\"]) for p in posts()]"),
            "[[\"PC\", \"ALL\", \"Printer drivers\", \"Hardware\", 0, \"Which driver?\\nThanks.\\n\"], "
            "[\"PC\", \"ALICE\", \"RE: Editors\", \"Software\", 104, \"I use the blue one.\\n\"]]");
  EXPECT_EQ(item_state(post_), kStateSent);
  EXPECT_EQ(item_state(reply_), kStateSent);
  EXPECT_EQ(item_state(elsewhere), kStatePending);
  EXPECT_EQ(state("len(sig(\"INNER\")[\"messages\"])"), "1");
  EXPECT_EQ(reader.sig_forum_captured[kInsiders], 0);
  // The posts come first, so the read brings them too.
  EXPECT_NE(capture().find("FORUM> READ NEW NS\r\n"), std::string::npos);
  EXPECT_EQ(headers(capture()), (std::multiset<int>{109, 110, 111, 112}));
  EXPECT_EQ(reader.sig_forum_captured[kPc], 1);
  EXPECT_EQ(state("member(\"PC\")[\"high\"]"), "112");
}

// "Update Topic List": the topic list goes into "PC.TPC"; nothing is read
// or posted, the user's selection and high number stay, and a one-time
// read method waits for a visit that reads.
TEST_F(ForumSession, TopicListOnly) {
  ASSERT_NO_FATAL_FAILURE(serve("\"high\": 102, \"cleared\": [\"Software\"]"));
  sigs_setup({{"Insiders", "COM", kSigOn, {}},
              {"PC Compatibles", "DEF", kReadAndPost | kSigTopicList | kSigReadMethod, {}, "WAITING"}});
  read_before();
  queue_posts();

  run_session();
  std::string topics = read_file("PC.TPC");
  EXPECT_NE(topics.find("Topics selected in the PC Compatibles Forum:\r\n"
                        "General\r\nHardware\r\nSoftware\r\nSale Wanted\r\n"),
            std::string::npos)
      << topics;
  EXPECT_EQ(capture().find("-*-"), std::string::npos);
  EXPECT_EQ(read_file("SESSION.TMP").find("READ"), std::string::npos);
  EXPECT_EQ(state("member(\"PC\")[\"high\"], member(\"PC\")[\"cleared\"]"), "[102, [\"Software\"]]");
  EXPECT_EQ(state("posts()"), "[]");
  EXPECT_EQ(item_state(post_), kStatePending);
  EXPECT_TRUE(flag_on(kPc, kSigTopicList));   // the import turns it off
  EXPECT_TRUE(flag_on(kPc, kSigReadMethod));
  EXPECT_EQ(app.captures_waiting, 1);
}

// "Change Topic Defaults...": the topics the user does not read are taken
// out of the host's selection before the read, once.
TEST_F(ForumSession, TopicDefaultsGoOutOnce) {
  ASSERT_NO_FATAL_FAILURE(serve("\"high\": 102, \"cleared\": [\"Software\"]"));
  sigs_setup({{"Insiders", "COM", kSigOn, {}},
              {"PC Compatibles", "DEF", kReadAndPost | kSigTopicDefaults,
               {{"General", 1}, {"Hardware", 0}, {"Software", 1}, {"Sale Wanted", 0}}}});
  read_before();

  run_session();
  EXPECT_EQ(state("member(\"PC\")[\"cleared\"]"), "[\"Hardware\", \"Sale Wanted\"]");
  EXPECT_FALSE(flag_on(kPc, kSigTopicDefaults));
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_EQ(headers(capture()), (std::multiset<int>{103, 104, 106, 108}));
  EXPECT_TRUE(file_exists("session.log"));
}

// A read method chosen for once ("WAITING") is used by one session; the
// thread order ("READ NEW NS FT") by every session until it is changed.
// The SIG's own script ("PC.CMD", with its switch on) runs in the forum
// before the read; one that ends with "cancel" leaves the read out.
TEST_F(ForumSession, AuxiliaryScriptBeforeTheRead) {
  ASSERT_NO_FATAL_FAILURE(serve("\"high\": 100"));
  sigs_setup({{"Insiders", "COM", kSigOn, {}}, {"PC Compatibles", "DEF", kReadAndPost | kSigAuxScript, kPcTopics}});
  read_before();
  write_file("PC.CMD", "rem from 106 on\r\nHIGH 105\r\n");
  run_session();
  EXPECT_NE(read_file("SESSION.TMP").find("FORUM> HIGH 105\r\n"), std::string::npos);
  EXPECT_EQ(headers(capture()), (std::multiset<int>{106, 107, 108}));

  write_file("PC.CMD", "HIGH 101\r\ncancel\r\nHIGH 102\r\n");
  run_session();
  std::string log = read_file(state_ + "/log.txt");
  EXPECT_NE(log.find("HIGH 101<CR>"), std::string::npos);
  EXPECT_EQ(log.find("HIGH 102<CR>"), std::string::npos);
  EXPECT_EQ(count_of(log, "READ NEW NS<CR>"), 1u);   // the first session's alone
  EXPECT_EQ(headers(capture()), (std::multiset<int>{}));
  EXPECT_EQ(state("member(\"PC\")[\"high\"]"), "101");
  EXPECT_TRUE(file_exists("session.log"));
}

TEST_F(ForumSession, ReadMethods) {
  ASSERT_NO_FATAL_FAILURE(serve("\"high\": 108"));
  sigs_setup({{"Insiders", "COM", kSigOn, {}},
              {"PC Compatibles", "DEF", kReadAndPost | kSigReadMethod, kPcTopics, "WAITING"}});
  read_before();

  run_session();
  EXPECT_NE(read_file("SESSION.TMP").find("FORUM> READ NS WAITING\r\n"), std::string::npos);
  EXPECT_EQ(headers(capture()), (std::multiset<int>{104, 107}));
  EXPECT_FALSE(flag_on(kPc, kSigReadMethod));

  state("add(\"PC\", number=109, subj=\"Later\", text=\"x\\n\")");
  run_session();
  EXPECT_NE(read_file("SESSION.TMP").find("FORUM> READ NEW NS\r\n"), std::string::npos);
  EXPECT_EQ(headers(capture()), (std::multiset<int>{109}));

  current_sig = kPc;
  ASSERT_EQ(sig_record_load(), 0);
  sig_set_read_method("READ NEW NS FT");
  cfg->SigFlags[kPc] |= kSigReadMethod;
  // Each round: a thread start, another message, a reply to the first.
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    int start = 110 + 3 * round;
    for (int i = 0; i < 3; i++) {
      state("add(\"PC\", number=" + std::to_string(start + i) + ", reply_to=" + std::to_string(i == 2 ? start : 0) +
            ", subj=\"Round\", text=\"x\\n\")");
    }
    run_session();
    EXPECT_NE(read_file("SESSION.TMP").find("FORUM> READ NEW NS FT\r\n"), std::string::npos);
    EXPECT_TRUE(flag_on(kPc, kSigReadMethod));
    std::string got = capture();
    EXPECT_LT(got.find("\r\n" + std::to_string(start + 2) + " "), got.find("\r\n" + std::to_string(start + 1) + " "));
  }
}

struct DropCase {
  const char* point;
  bool first_visit;   // the forum was never read: no member on the host yet
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.point << (c.first_visit ? " (first visit)" : ""); }

// The line drops at a point of the forum visit.  Whatever the first
// session did is whole: a post is SENT exactly when the service has it,
// the forum capture's flags say what the capture holds, no message is
// captured twice.  The next session completes the work, and the service
// then holds every post once.
class ForumDrop : public ForumSession, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ForumDrop, NothingLostOrDoubled) {
  const DropCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(serve(c.first_visit ? "" : "\"high\": 102", std::string("\"drop_at\": \"") + c.point + "\""));
  only_pc_scheduled();
  if (!c.first_visit) {
    read_before();
    queue_posts();   // a first visit posts nothing
  }

  run_session();
  std::string log = read_file(state_ + "/log.txt");
  std::string point = c.point;
  ASSERT_NE(log.find("drop at " + point.substr(0, point.find(':'))), std::string::npos) << "the line did not drop";
  EXPECT_FALSE(file_exists("session.log"));
  const std::pair<int, const char*> posts[] = {{post_, "Printer drivers"}, {reply_, "RE: Editors"}};
  for (auto [item, subj] : posts) {
    if (!item) continue;
    std::string times = state("len([p for p in posts() if p[\"subj\"] == \"" + std::string(subj) + "\"])");
    EXPECT_TRUE(times == "0" || times == "1") << subj << " " << times;
    EXPECT_EQ(item_state(item), times == "1" ? kStateSent : kStatePending) << subj;
  }
  std::string first = capture();
  EXPECT_EQ(reader.sig_forum_captured[kPc], first.find("-*-") != std::string::npos ? 1 : 0);
  EXPECT_EQ(app.captures_waiting, reader.sig_forum_captured[kPc]);
  std::multiset<int> got = headers(first);
  EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << first;
  EXPECT_EQ(int(cfg->SigHighMsg[kPc]), c.first_visit ? 0 : 1);

  set_faults("");
  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  if (!c.first_visit) {
    EXPECT_EQ(state("sorted(p[\"subj\"] for p in posts())"), "[\"Printer drivers\", \"RE: Editors\"]");
    EXPECT_EQ(item_state(post_), kStateSent);
    EXPECT_EQ(item_state(reply_), kStateSent);
  }
  EXPECT_EQ(int(cfg->SigHighMsg[kPc]), 1);
  // Between them the two captures hold every message the user had not
  // read, each capture every message once.
  std::multiset<int> second = headers(capture());
  EXPECT_EQ(std::set<int>(second.begin(), second.end()).size(), second.size());
  std::set<int> all(got.begin(), got.end());
  all.insert(second.begin(), second.end());
  std::set<int> unread = c.first_visit ? std::set<int>{108} : std::set<int>{103, 104, 105, 106, 107, 108};
  for (int n : unread) EXPECT_TRUE(all.count(n)) << n;
  EXPECT_EQ(state("member(\"PC\")[\"high\"]"), c.first_visit ? "108" : "110");
}

// The captures of two sessions in the forum file: the newest message of a
// first visit, then what is new, each message followed by its separator
// and the empty slot of the next; the count of unread messages raised for
// each, the captures gone.
TEST_F(ForumSession, ReadIntoTheForumFile) {
  ASSERT_NO_FATAL_FAILURE(serve());
  only_pc_scheduled();
  session_then_import();
  std::string frm = read_file("PC.FRM");
  EXPECT_EQ(headers(frm), (std::multiset<int>{108}));
  EXPECT_EQ(frm.substr(0, 6), "\r\n108 ");
  EXPECT_EQ(frm.substr(frm.size() - 7), "-*-\r\n\r\n");
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 1);
  EXPECT_EQ(int(cfg->SigHighMsg[kPc]), 1);
  EXPECT_FALSE(file_exists("PC.TMP"));

  state("add(\"PC\", number=109, topic=\"Hardware\", subj=\"Mice\", text=\"Two buttons.\\n\")");
  state("add(\"PC\", number=110, topic=\"General\", subj=\"Printers?\", text=\"Any?\\n\")");
  session_then_import();
  frm = read_file("PC.FRM");
  EXPECT_EQ(headers(frm), (std::multiset<int>{108, 109, 110}));
  EXPECT_EQ(count_of(frm, "\r\n-*-\r\n\r\n"), 3u);
  EXPECT_NE(frm.find("\r\n109 "), std::string::npos);
  EXPECT_NE(frm.find("Two buttons.\r\n-*-\r\n"), std::string::npos);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 3);
  EXPECT_FALSE(file_exists("PC.TMP"));
}

// The line drops while the new messages are read: what the forum file got
// is whole, and the next session (which reads them again, the host's
// marker not having moved) adds the rest; every message is there once.
TEST_F(ForumSession, ADropDuringTheReadLosesAndDoublesNothing) {
  ASSERT_NO_FATAL_FAILURE(serve("\"high\": 102", "\"drop_at\": \"message:3\""));
  only_pc_scheduled();
  read_before();
  session_then_import();
  std::multiset<int> first = headers(read_file("PC.FRM"));
  EXPECT_LE(first.size(), 2u);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), int(first.size()));

  set_faults("");
  session_then_import();
  EXPECT_TRUE(file_exists("session.log"));
  std::string frm = read_file("PC.FRM");
  EXPECT_EQ(headers(frm), (std::multiset<int>{103, 104, 105, 106, 107, 108}));
  EXPECT_EQ(count_of(frm, "\r\n-*-\r\n"), 6u);
  EXPECT_EQ(int(cfg->SigNewCount[kPc]), 6);
  EXPECT_FALSE(file_exists("PC.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Points, ForumDrop,
                         ::testing::Values(DropCase{"sig", false}, DropCase{"forum:1", false}, DropCase{"forum:3", false},
                                           DropCase{"forum:4", false}, DropCase{"forum:5", false},
                                           DropCase{"forum:8", false}, DropCase{"add", false},
                                           DropCase{"reply", false}, DropCase{"post", false},
                                           DropCase{"posted", false}, DropCase{"read", false},
                                           DropCase{"message:2", false}, DropCase{"join", true},
                                           DropCase{"read", true}));

}  // namespace
