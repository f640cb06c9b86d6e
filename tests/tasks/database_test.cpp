// tests/tasks/database_test.cpp -- the database tasks against a scripted
// host where the test service has nothing to show: the catalog lines of a
// custom area and of a topic listed whole, a part mask that asks for
// nothing, the local names of a group's members.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/settings.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/database.h"
#include "tasks/forum.h"
#include "tests/session/script_host.h"
#include "tests/tasks/sig_setup.h"

namespace {

class DatabaseTask : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    sig_table_reset();
    mailbox_reset();
    mailbox_startup();
    cfg->SessionFlags = kSigMaster;
    interp_reset();
    interp.automation_active = 3;
    reader_reset();
    reader.capture_limit = 1 << 30;
    plan_reset();
  }

  // SIG 0 visited: its record loaded, the visit's names and area made.
  void visit(const SigSetup& sig) {
    sigs_setup({sig});
    plan.visit_list[0] = 0;
    plan.visits_left = 1;
    sig_visit_prepare();
  }

  // A host in a forum that leaves it for MAIN> and shows one old entry for
  // "R"; `area` is what enters the first listing, which it answers with
  // the prompt `prompt`.
  void catalog_host(const std::string& area, const std::string& prompt) {
    script.say("FORUM> ");
    script.on("exit\r", "MAIN> ");
    script.on(area + "\r", prompt);
    script.on(area + "\r/\r", prompt);
    script.on("R\r", "Name: Tool\r\nDate: 1-DEC-2026 10:00  By: BOB\r\nACTION> ");
  }

  // The texts appear in this order in what the program sent.
  static void expect_in_order(const std::string& sent, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
      size_t found = sent.find(t, at);
      ASSERT_NE(found, std::string::npos) << "\"" << t << "\" after " << at << " in " << sent;
      at = found + t.size();
    }
  }
};

constexpr uint16_t kCatalogSig = kSigOn | kSigScheduled | kSigCatalog;

// A dated topic is read from the newest entry down (R), one whose date
// begins with a letter is listed whole, one not chosen for updates is
// left out.
TEST_F(DatabaseTask, CatalogLinesPerTopic) {
  visit({"PC Compatibles", "COM", kCatalogSig,
         {{"General", 1, "5-DEC-2026 10:00"}, {"Hardware", 1, "Entire"}, {"Software", 1, "", 0}}});
  catalog_host("DA General", "DBASES:GEN> ");
  script.on("SET Hardware\r", "DBASES:HAR> ");
  script.on("Hardware\r/\r", "DBASES:HAR> ");
  script.on("DIR FULL NS\r", "Name: Old\r\n-*-\r\nDBASES:HAR> ");
  EXPECT_EQ(catalog_update(), 0);
  expect_in_order(script.sent, {"exit\r", "DA General\r", "/\r", "R\r", "SET Hardware\r", "/\r", "DIR FULL NS\r"});
  EXPECT_EQ(script.sent.find("Software"), std::string::npos);
  EXPECT_EQ(cfg->SigFlags[0] & kSigCatalog, 0);
  EXPECT_EQ(reader.capture_file, nullptr);
  EXPECT_NE(read_file("PC.DB").find("Name: Old"), std::string::npos);
}

// In a custom area one listing is made, the area entered with "DA DA"
// and its name.
TEST_F(DatabaseTask, CatalogOfACustomAreaIsOneListing) {
  visit({"1234", "OTH", kCatalogSig, {{"General", 1, "5-DEC-2026 10:00"}, {"Hardware", 1, "Entire"}}, "", "GRO CUS"});
  ASSERT_EQ(sig_visit.custom_area, 1);
  catalog_host("DA DA 1234", "DBASES:GEN> ");
  EXPECT_EQ(catalog_update(), 0);
  expect_in_order(script.sent, {"DA DA 1234\r", "R\r"});
  EXPECT_EQ(script.sent.find("SET"), std::string::npos);
  EXPECT_EQ(script.sent.find("DIR"), std::string::npos);
}

// A part mask without a "1" fetches nothing: the request stays queued,
// and the task goes on to the next one as if it were done.
TEST_F(DatabaseTask, MaskAskingForNothingLeavesTheRequest) {
  visit({"PC Compatibles", "COM", kSigOn | kSigScheduled | kSigDownload, {{"Hardware", 1}}});
  int item = download_queue(0, "Font Pack", "Hardware", "FONTS.ZIP", "0000");
  plan.pending_downloads = plan.sig_pending_downloads[0] = 1;
  script.on("exit\r", "MAIN> ");
  script.on("DA Hardware\r", "DBASES:HAR> ");
  script.on("READ Font Pack\r", "Name: Font Pack\r\nACTION> ");
  script.on("Pack\r/\r", "ACTION> ");
  script.on("Pack\r/\r/\r", "ACTION> ");
  EXPECT_EQ(sig_downloads(), 0);
  EXPECT_EQ(item_state(item), kStatePending);
  EXPECT_EQ(plan.pending_downloads, 0);
  EXPECT_EQ(script.sent.find("Z "), std::string::npos);
  EXPECT_EQ(script.sent.substr(script.sent.size() - 5), "exit\r");
}

TEST(GroupMemberName, FirstTakesTheRequestsName) {
  struct Case {
    const char* file;
    int position;
    bool first;
    const char* name;
  } cases[] = {
      {"FONTS.ZIP", 2, true, "FONTS.ZIP"},   {"FONTS.ZIP", 4, false, "FONTS.004"},
      {"FONTS", 12, false, "FONTS.012"},     {"DL/FONTS.ZIP", 3, false, "DL/FONTS.003"},
      {"D.1/FONTS", 3, false, "D.1/FONTS.003"},
  };
  for (const Case& c : cases) {
    char out[64];
    group_member_name(c.file, c.position, c.first, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.file << " " << c.position;
  }
}

}  // namespace
