// tests/tasks/database_session_test.cpp -- whole automated sessions with a
// SIG's database work, through the modem emulator against the bundled test
// service: an upload, downloads of a file and of two members of a group,
// the catalog update of two topics, with each protocol word; a line
// dropped in the middle of each; a withheld SUBMIT question.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "session/driver.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/plan.h"
#include "tests/session/live_session.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"
#include "tests/support/service_user.h"
#include "tests/tasks/sig_setup.h"

namespace {

const char* const kPassword = "Secr3tPw";
constexpr unsigned kClockScale = 10;
constexpr int kPc = 0;
constexpr uint16_t kDatabaseWork = kSigOn | kSigScheduled | kSigDownload | kSigUpload | kSigCatalog;

// Bytes of every value, the same each run.
std::string data_of(size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    out[i] = char(seed >> 16);
  }
  return out;
}

// Big enough for a line dropped a second into the transfer to cut it.
const std::string kMouseKit = data_of(5200, 1);
const std::string kDriver = data_of(4100, 2);
std::string member(int n) { return data_of(300 + 170 * n, 10 + unsigned(n)); }

// Hardware: an entry older than the stored date, a group of four files and
// the newest entry; Software: two entries, and no stored date locally.
const char* const kEntries = R"([
 {"topic": "Hardware", "title": "Disk Tools", "file": "DSKTOOLS.ZIP", "data_file": "files/mousekit",
  "date": "12-DEC-2026 09:05", "uploader": "ALICE", "description": "Tools for disks.\n"},
 {"topic": "Hardware", "title": "Font Pack", "type": "Data", "date": "14-DEC-2026 10:00",
  "members": [{"file": "FONT1.FNT", "data_file": "files/m1"}, {"file": "FONT2.FNT", "data_file": "files/m2"},
              {"file": "FONT3.FNT", "data_file": "files/m3"}, {"file": "FONT4.FNT", "data_file": "files/m4"}],
  "description": "Four fonts.\n"},
 {"topic": "Hardware", "title": "Mouse Kit", "file": "MOUSEKIT.ZIP", "data_file": "files/mousekit",
  "date": "15-DEC-2026 11:30", "uploader": "BOB", "description": "All a mouse needs.\n", "keywords": "mouse"},
 {"topic": "Software", "title": "Editor", "file": "ED.ZIP", "data_file": "files/m1", "date": "1-DEC-2026 08:00"},
 {"topic": "Software", "title": "Compiler", "file": "CC.ZIP", "data_file": "files/m2", "date": "5-DEC-2026 08:00"}
])";

// Questions about the service's state over its files: uploads(),
// downloads(), entries() (the PC SIG's).
const char* const kStateScript = R"(import json, os, sys
S = sys.argv[1]
def records(name):
    p = os.path.join(S, name)
    return [json.loads(l) for l in open(p)] if os.path.exists(p) else []
def uploads(): return records("db_uploads.jsonl")
def downloads(): return records("db_downloads.jsonl")
def entries(): return json.load(open(os.path.join(S, "sigs", "PC.json"))).get("entries", [])
def data(path): return open(os.path.join(S, path), "rb").read().hex()
print(json.dumps(eval(sys.argv[2])))
)";

std::string hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out.append(1, kDigits[c >> 4]).append(1, kDigits[c & 15]);
  return out;
}

class DatabaseSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/sigs " + state_ + "/files DL").c_str()), 0);
    write_file("state.py", kStateScript);
    live_session_reset();
    tasks_install();
    service_user_settings(kPassword, 0);
    cfg->SessionFlags = kSigMaster;
    snprintf(cfg->FilePath, sizeof cfg->FilePath, "DL");
    cfg->Protocol = 4;
    unsetenv("ORVIK_COM1");
    mailbox_reset();
    sig_table_reset();
    mailbox_startup();
    sigs_setup({{"PC Compatibles", "DEF", kDatabaseWork,
                 {{"General", 1, "", 0}, {"Hardware", 1, "13-DEC-2026 12:00"}, {"Software", 1}, {"Sale Wanted", 1, "", 0}}}});
    cfg->SigHighMsg[kPc] = 1;
    write_file("PC.DBS", "\r\nTopic: Har\r\nName: Old Driver\r\nDate: 1-JAN-2026 10:00  By: SYSOP\r\n-*-\r\n");
    write_file("DRIVER.BIN", kDriver);
  }

  void TearDown() override {
    service_.stop();
    clock_use_real();
    ScratchDir::TearDown();
  }

  void serve(const std::string& faults = "", const std::string& options = "") {
    write_file(state_ + "/users.json", std::string("{\"JSMITH\": {\"password\": \"") + kPassword +
                                           "\", \"name\": \"John Smith\", \"default_sig\": \"PC\"}}");
    write_file(state_ + "/sigs/PC.json",
               std::string("{\"code\": \"COM\", \"name\": \"PC Compatibles\", "
                           "\"topics\": [\"General\", \"Hardware\", \"Software\", \"Sale Wanted\"], "
                           "\"users\": {\"JSMITH\": {\"name\": \"John Smith\", \"high\": 0}}, \"entries\": ") +
                   kEntries + "}");
    write_file(state_ + "/files/mousekit", kMouseKit);
    for (int n = 1; n <= 4; n++) write_file(state_ + "/files/m" + std::to_string(n), member(n));
    configure(faults, options);
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", service_.port());
  }

  void configure(const std::string& faults, const std::string& options = "") {
    write_file(state_ + "/config.json",
               "{\"greet_quiet\": 0.3, " + options + "\"faults\": {" + faults + "}}");
  }

  void run_session() { live_session_automated(kClockScale, true); }

  std::string state(const std::string& question) { return service_state(state_, question); }

  // The whole of the SIG's work: an upload, a file, two members of a group.
  void queue_work() {
    upload_ = upload_queue(kPc, "DRIVER.BIN", "Mouse Driver", "Software", "A mouse driver.\r\nFor two buttons.\r\n",
                           "mouse driver\r\n");
    kit_ = download_queue(kPc, "Mouse Kit", "Hardware", "MOUSEKIT.ZIP", "");
    fonts_ = download_queue(kPc, "Font Pack", "Hardware", "FONTS.ZIP", "0101");
  }

  // An XMODEM upload keeps the padding of its last block on the service.
  void expect_work_done(bool padded_upload = false) {
    EXPECT_EQ(read_file("DL/MOUSEKIT.ZIP"), kMouseKit);
    EXPECT_EQ(read_file("DL/FONTS.ZIP"), member(2));
    EXPECT_EQ(read_file("DL/FONTS.004"), member(4));
    EXPECT_FALSE(file_exists("DL/FONTS.003"));
    for (int item : {upload_, kit_, fonts_}) EXPECT_EQ(item_state(item), kStateSent) << item;
    EXPECT_EQ(state("[(u[\"title\"], u[\"topic\"], u[\"file\"], u[\"description\"], u[\"keywords\"]) for u in uploads()]"),
              "[[\"Mouse Driver\", \"Software\", \"DRIVER.BIN\", \"A mouse driver.\\nFor two buttons.\\n\", "
              "\"mouse driver\"]]");
    std::string stored = state("[data(e[\"data_file\"]) for e in entries() if e[\"title\"] == \"Mouse Driver\"]");
    std::string want = hex(kDriver);
    if (!padded_upload) {
      EXPECT_EQ(stored, "[\"" + want + "\"]");
    } else {
      ASSERT_GE(stored.size(), want.size() + 4);
      EXPECT_EQ(stored.substr(2, want.size()), want);
      std::string pad = stored.substr(2 + want.size(), stored.size() - 4 - want.size());
      EXPECT_LT(pad.size(), 256u);
      for (size_t i = 0; i + 1 < pad.size(); i += 2) EXPECT_EQ(pad.substr(i, 2), "1a");
    }
  }

  std::string state_;
  Service service_;
  int upload_ = 0, kit_ = 0, fonts_ = 0;
};

size_t find_in(const std::string& text, const std::string& what) { return text.find(what); }

// ZMODEM: the upload is filed, the file and the two members arrive whole
// under the names of the requests, and the catalog gets the new entries
// of both topics in front of the old one.
TEST_F(DatabaseSession, UploadDownloadsAndCatalog) {
  ASSERT_NO_FATAL_FAILURE(serve());
  queue_work();
  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  expect_work_done();
  EXPECT_EQ(state("[(d[\"title\"], d[\"member\"], d[\"protocol\"]) for d in downloads()]"),
            "[[\"Mouse Kit\", 1, \"ZMODEM\"], [\"Font Pack\", 2, \"ZMODEM\"], [\"Font Pack\", 4, \"ZMODEM\"]]");

  std::string catalog = read_file("PC.DBS");
  size_t kit = find_in(catalog, "Name: Mouse Kit"), fonts = find_in(catalog, "Name: Font Pack"),
         driver = find_in(catalog, "Name: Mouse Driver"), compiler = find_in(catalog, "Name: Compiler"),
         editor = find_in(catalog, "Name: Editor"), old = find_in(catalog, "Name: Old Driver");
  for (size_t at : {kit, fonts, driver, compiler, editor, old}) ASSERT_NE(at, std::string::npos) << catalog;
  EXPECT_LT(kit, fonts);
  EXPECT_LT(driver, compiler);
  EXPECT_LT(compiler, editor);
  EXPECT_LT(std::max(fonts, editor), old);
  // The listing stops at the first entry no newer than the stored date;
  // the import keeps that one too (it comes after a newer one).
  EXPECT_LT(fonts, catalog.find("Name: Disk Tools"));
  EXPECT_NE(catalog.find("4 FONT4.FNT"), std::string::npos);
  current_sig = kPc;
  ASSERT_EQ(sig_record_load(), 0);
  EXPECT_STREQ(sig_table.rec.topic_date[1], "15-DEC-2026 11:30");
  EXPECT_NE(sig_table.rec.topic_date[2][0], '\0');
  EXPECT_EQ(sig_table.rec.topic_date[0][0], '\0');
  EXPECT_EQ(cfg->SigFlags[kPc] & kSigCatalog, 0);
}

// A file of the user's own under the request's name stays as it is: the
// download takes a free name (the progress line says which).
TEST_F(DatabaseSession, PresentFileIsNotOverwritten) {
  ASSERT_NO_FATAL_FAILURE(serve());
  cfg->SigFlags[kPc] &= uint16_t(~kSigCatalog);
  write_file("DL/MOUSEKIT.ZIP", "the user's own file");
  kit_ = download_queue(kPc, "Mouse Kit", "Hardware", "MOUSEKIT.ZIP", "");
  run_session();
  EXPECT_EQ(read_file("DL/MOUSEKIT.ZIP"), "the user's own file");
  EXPECT_EQ(read_file("DL/MOUSEK~1.ZIP"), kMouseKit);
  EXPECT_EQ(item_state(kit_), kStateSent);
}

struct ProtocolCase {
  int16_t code;
  const char* word;        // the program's word for it at ACTION>
  const char* host_name;   // the protocol as the service names it
};

void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.host_name; }

// The same work with each of the other protocol words: the files arrive
// whole (the padding of XMODEM blocks cut to the announced length), the
// upload is filed.
class DatabaseProtocol : public DatabaseSession, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(DatabaseProtocol, MovesTheSameFiles) {
  const ProtocolCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(serve());
  cfg->Protocol = c.code;
  cfg->SigFlags[kPc] &= uint16_t(~kSigCatalog);
  queue_work();
  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  expect_work_done(c.code != 5);
  std::string name = c.host_name;
  EXPECT_EQ(state("[(d[\"member\"], d[\"protocol\"]) for d in downloads()]"),
            "[[1, \"" + name + "\"], [2, \"" + name + "\"], [4, \"" + name + "\"]]");
  EXPECT_EQ(state("[u[\"protocol\"] for u in uploads()]"), "[\"" + name + "\"]");
}

INSTANTIATE_TEST_SUITE_P(Words, DatabaseProtocol,
                         ::testing::Values(ProtocolCase{1, "XM", "XMODEM"}, ProtocolCase{2, "YM", "XMODEM-1K"},
                                           ProtocolCase{3, "K", "KERMIT"}, ProtocolCase{5, "YB", "YMODEM"}),
                         [](const auto& info) { return std::string(info.param.word); });

struct DropCase {
  const char* name;
  const char* fault;
  bool upload, download, group;   // the work queued
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// The line drops in the middle of the work.  Nothing is lost or doubled:
// the item is still queued, the service has no half entry, and the next
// session completes it, filing the upload once and fetching the file once
// (a ZMODEM download taken up where it broke off).
class DatabaseDrop : public DatabaseSession, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DatabaseDrop, NothingLostOrDoubled) {
  const DropCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(serve(c.fault));
  cfg->SigFlags[kPc] &= uint16_t(~kSigCatalog);
  if (c.upload) {
    upload_ = upload_queue(kPc, "DRIVER.BIN", "Mouse Driver", "Software", "A mouse driver.\r\n", "mouse\r\n");
  }
  if (c.download) kit_ = download_queue(kPc, "Mouse Kit", "Hardware", "MOUSEKIT.ZIP", "");
  if (c.group) fonts_ = download_queue(kPc, "Font Pack", "Hardware", "FONTS.ZIP", "0101");

  run_session();
  ASSERT_NE(read_file(state_ + "/log.txt").find("] fault drop "), std::string::npos) << "the line did not drop";
  EXPECT_FALSE(file_exists("session.log"));
  for (int item : {upload_, kit_, fonts_}) {
    if (item) {
      EXPECT_EQ(item_state(item), kStatePending) << item;
    }
  }
  EXPECT_EQ(state("len(uploads())"), "0");
  EXPECT_EQ(state("len([e for e in entries() if e[\"title\"] == \"Mouse Driver\"])"), "0");
  EXPECT_NE(read_file("DL/MOUSEKIT.ZIP"), kMouseKit);

  configure("");
  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  for (int item : {upload_, kit_, fonts_}) {
    if (item) {
      EXPECT_EQ(item_state(item), kStateSent) << item;
    }
  }
  EXPECT_EQ(state("len(uploads())"), c.upload ? "1" : "0");
  EXPECT_EQ(state("len([e for e in entries() if e[\"title\"] == \"Mouse Driver\"])"), c.upload ? "1" : "0");
  if (c.download) {
    EXPECT_EQ(read_file("DL/MOUSEKIT.ZIP"), kMouseKit);
    EXPECT_EQ(state("len([d for d in downloads() if d[\"title\"] == \"Mouse Kit\" and d[\"ok\"]])"), "1");
  }
  if (c.group) {
    // The member that had come is not fetched again.
    EXPECT_EQ(read_file("DL/FONTS.ZIP"), member(2));
    EXPECT_EQ(read_file("DL/FONTS.004"), member(4));
    EXPECT_EQ(state("[d[\"member\"] for d in downloads() if d[\"title\"] == \"Font Pack\" and d[\"ok\"]]"), "[2, 4]");
  }
}

INSTANTIATE_TEST_SUITE_P(Points, DatabaseDrop,
                         ::testing::Values(DropCase{"InDownload", "\"drop_in_transfer\": 2500", false, true, false},
                                           DropCase{"InGroupMember", "\"drop_in_transfer\": \"300:2\"", false, false, true},
                                           DropCase{"InSubmitForm", "\"drop_at\": \"describe\"", true, false, false},
                                           DropCase{"InUpload", "\"drop_in_transfer\": 2500", true, false, false},
                                           DropCase{"BeforeFiled", "\"drop_at\": \"filed\"", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A SUBMIT question that never comes fails that upload only: the host
// gives up on it in the end, and the next upload is filed.
TEST_F(DatabaseSession, WithheldQuestionFailsThatUploadOnly) {
  ASSERT_NO_FATAL_FAILURE(serve("\"withhold_prompt\": \"begin:1\"", "\"submit_timeout\": 10, "));
  cfg->SigFlags[kPc] &= uint16_t(~kSigCatalog);
  int first = upload_queue(kPc, "DRIVER.BIN", "First Driver", "Software", "One.\r\n", "one\r\n");
  int second = upload_queue(kPc, "DRIVER.BIN", "Second Driver", "Hardware", "Two.\r\n", "two\r\n");
  run_session();
  EXPECT_TRUE(file_exists("session.log"));
  EXPECT_EQ(item_state(first), kStateFailed);
  EXPECT_EQ(item_state(second), kStateSent);
  EXPECT_EQ(state("[(u[\"title\"], u[\"topic\"]) for u in uploads()]"), "[[\"Second Driver\", \"Hardware\"]]");
}

}  // namespace
