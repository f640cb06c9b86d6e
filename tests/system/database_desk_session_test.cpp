// A SIG's databases end to end: the orvik program, headless, driven by
// keys through its SIG menu (an upload written in the composer, the
// catalog update chosen, a file asked for by name, the pending lists),
// then the session that does the work against the test service.
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/support/orvik_run.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"
#include "tests/support/service_user.h"
#include "tests/tasks/sig_setup.h"

namespace {

const char* const kKit = "The kit's bytes.\x01\x02\x1a\xff\r\nMore of them.";

class DatabaseDeskSession : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state_ = dir_ + "/state";
    ASSERT_EQ(system(("mkdir -p " + state_ + "/sigs " + state_ + "/files DL").c_str()), 0);
    write_file(state_ + "/users.json",
               "{\"JSMITH\": {\"password\": \"Pw4Test\", \"name\": \"John Smith\", \"default_sig\": \"PC\"}}");
    write_file(state_ + "/files/kit", kKit);
    write_file(state_ + "/sigs/PC.json",
               "{\"code\": \"COM\", \"name\": \"PC Compatibles\", \"topics\": [\"General\", \"Hardware\", \"Software\"],"
               " \"users\": {\"JSMITH\": {\"name\": \"John Smith\"}}, \"entries\": ["
               "{\"topic\": \"Hardware\", \"title\": \"Mouse Kit\", \"file\": \"MOUSEKIT.ZIP\", \"data_file\": \"files/kit\","
               " \"date\": \"15-DEC-2026 11:30\", \"description\": \"All a mouse needs.\\n\"}]}");
    write_file(state_ + "/config.json", "{\"greet_quiet\": 0.3}");
    ASSERT_EQ(service_.start(state_, "direct"), 0);
    app_reset();
    settings_load();
    service_user_settings("Pw4Test", service_.port());
    cfg->SessionFlags = kSigMaster;
    cfg->Protocol = 4;
    snprintf(cfg->FilePath, sizeof cfg->FilePath, "DL");
    sigs_setup({{"PC Compatibles", "DEF", kSigOn | kSigScheduled | kSigDownload | kSigUpload,
                 {{"General", 1}, {"Hardware", 1}, {"Software", 1}}}});
    cfg->SigHighMsg[0] = 1;
    settings_save();
    write_file("DRIVER.BIN", std::string("MZ\x90\x00\x03\x00\x00\x00\x04\x00", 10) + "driver");
  }

  void TearDown() override {
    service_.stop();
    ScratchDir::TearDown();
  }

  // The program on these keys, its screens dumped into dump.txt.
  int run_orvik(const std::string& keys) {
    write_file("keys.txt", keys);
    setenv("ORVIK_DUMP", "dump.txt", 1);
    setenv("ORVIK_COM1", "", 1);
    int rc = orvik_finish(orvik_start({}, "keys.txt"), 240);
    unsetenv("ORVIK_DUMP");
    unsetenv("ORVIK_COM1");
    return rc;
  }

  std::string state_;
  Service service_;
};

// Through the SIG menu: FILE Upload To Database (file, title, topic,
// keywords, description), PENDING Uploads, UPDATE Database Catalog (all
// topics), EXPLICIT File Download, DOWNLOADS Pending; then F1.  The
// session files the upload, fetches the file into the download directory
// and puts the catalog's entries into "PC.DBS".
TEST_F(DatabaseDeskSession, MenuWorkGoesOutInTheSession) {
  EXPECT_EQ(run_orvik("s<Enter><Enter>"                                       // SIGS, PC Compatibles
                      "<End><Up><Up><Up><Up><Up><Enter>"                      // FILE Upload To Database
                      "DRIVER.BIN<Enter>Mouse Driver<Enter><Down><Down><Enter>"   // file, title, Software
                      "mouse driver<Esc>A mouse driver.<Esc>y"                 // keywords, description
                      "p<Dump><Esc>"                                          // PENDING Uploads
                      "uy"                                                    // UPDATE Database Catalog, all
                      "e<Down><Enter>MOUSEKIT.ZIP<Enter>KIT.ZIP<Enter>"        // EXPLICIT File Download
                      "d<Dump><Esc>"                                          // DOWNLOADS Pending
                      "<Esc><Esc><F1>"),
            0)
      << read_file("out.txt");
  // The two pending lists, one screen each (25 rows, their attributes, a blank line).
  std::string dump = read_file("dump.txt");
  size_t second = dump.find("MOUSEKIT.ZIP");
  EXPECT_LT(dump.find("Mouse Driver"), second) << dump;
  EXPECT_NE(second, std::string::npos) << dump;

  std::string uploads = read_file(state_ + "/db_uploads.jsonl");
  EXPECT_NE(uploads.find("\"title\": \"Mouse Driver\""), std::string::npos) << read_file("out.txt");
  EXPECT_NE(uploads.find("\"topic\": \"Software\""), std::string::npos) << uploads;
  EXPECT_NE(uploads.find("\"description\": \"A mouse driver.\\n\""), std::string::npos) << uploads;
  EXPECT_NE(uploads.find("\"keywords\": \"mouse driver\""), std::string::npos) << uploads;
  EXPECT_EQ(read_file("DL/KIT.ZIP"), kKit);
  std::string catalog = read_file("PC.DBS");
  EXPECT_NE(catalog.find("Name: Mouse Kit"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("Name: Mouse Driver"), std::string::npos) << catalog;
  settings_load();
  EXPECT_EQ(cfg->SigFlags[0] & kSigCatalog, 0);
  EXPECT_EQ(item_state(1), kStateSent);   // the upload
  EXPECT_EQ(item_state(2), kStateSent);   // the download
  EXPECT_EQ(item_state(3), -1);
}

}  // namespace
