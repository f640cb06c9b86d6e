// A SIG's options and the SIG menu's own dialogs: the message download
// method, topic defaults, catalog updates, the auxiliary script, the high
// message marker and the download of a file by name.
#include <sys/stat.h>

#include <cstring>

#include "core/settings.h"
#include "kit/kit.h"
#include "shell/menus.h"
#include "shell/sig_menu.h"
#include "shell/sig_options.h"
#include "shell/sig_topics.h"
#include "shell/status.h"
#include "shell/toggles.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr const char* kClear = "<Del><Del><Del><Del><Del><Del>";   // a six-character field emptied

class SigOptions : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    strcpy(cfg->Username, "JSMITH");
    install_sig("IBMPRO Forum", {"Games", "Games Misc", "Utilities"});
    start_shell();
    current_sig = 0;   // as the SIG's item leaves it
    sig_record_load();
    sig_options_load(0);
  }
  // "OPTIONS, DEFAULTS, & CONTROLS" as the SIG menu runs it, from its first item.
  static void run_options(const char* keys_typed) {
    menu_set_current(shell_menus.sig_options, 0);
    menu_set_current(shell_menus.download_options, 0);
    keys(keys_typed);
    sig_options_action(0);
  }
  static uint16_t flags() { return cfg->SigFlags[0]; }
  static mail_record last_request() {
    std::string file = read_file(kEmailDat);
    mail_record r{};
    if (file.size() >= 2 * kMailRecordSize) memcpy(&r, file.data() + file.size() - kMailRecordSize, kMailRecordSize);
    return r;
  }
  static int requests() { return int(read_file(kEmailDat).size() / kMailRecordSize) - 1; }
};

}  // namespace

TEST_F(SigOptions, MessageDownloadOptionsStoreTheMethodOrRefuse) {
  struct Case {
    int item;             // 1 SINCE ... 6 Restore DEFAULTS
    const char* typed;    // in the selection box
    const char* method;   // stored; null: the method stays off and "OLD" stays
    const char* status;
    bool leaves = false;  // the refusal left the options pull-down too
  } cases[] = {
      {1, "0704<Enter>", "SINCE 07/04", ""},
      {1, "<Enter>", nullptr, " Invalid Input.  Request Canceled."},   // the blank date
      {2, "200<Enter>", "200", ""},
      {2, "<Enter>", nullptr, " Invalid Input.  Request Canceled."},
      {3, "100<Enter>200<Enter>", "100-200", ""},
      {3, "200<Enter>100<Enter>", nullptr, " Invalid Input.  Request Canceled."},
      {3, "100<Enter><Enter>", nullptr, " Invalid Input.  Request Canceled."},
      {4, "", "WAITING", ""},
      {5, "", "READ NEW NS FT", ""},
      {6, "", nullptr, ""},
      {2, "<Esc>", nullptr, " Alternate Message Download Selection Canceled", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " " << c.typed);
    cfg->SigFlags[0] |= kSigReadMethod;
    sig_set_read_method("OLD");
    status_show("");
    int beeps = kit_beep_count();
    std::string k = "s<Enter><Right><Enter>";   // the method, No: the download options
    for (int i = 1; i < c.item; i++) k += "<Down>";
    k += std::string("<Enter>") + c.typed + (c.method ? "<Dump><Enter>" : "") + (c.leaves ? "" : "<Esc>");
    run_options(k.c_str());
    EXPECT_EQ(flags() & kSigReadMethod, c.method ? kSigReadMethod : 0);
    EXPECT_STREQ(record_on_disk(0).read_method, c.method ? c.method : "OLD");
    EXPECT_EQ(kit_beep_count() - beeps, c.status[0] ? 1 : 0);
    EXPECT_EQ(screen_row(24).substr(0, strlen(c.status) + 1), std::string(c.status) + " ");
    if (c.method) {
      std::string notice = c.item == 5 ? " Next session will use \"READ NEW NS FT\""
                                       : std::string(" Next session will use \"READ NS ") + c.method + "\"";
      EXPECT_NE(take_dumps().find(notice), std::string::npos);
    }
    EXPECT_EQ(kit_keys_queued(), 0);
  }
  EXPECT_EQ(settings_dirty, 1);
}

TEST_F(SigOptions, DownloadMethodAsksByWhatIsStored) {
  struct Case {
    bool on;
    const char* method;
    const char* row1;   // the question, or its second part
    const char* row0;   // the first part of a long one
  } cases[] = {
      {false, "WAITING", "Use DEFAULT Settings?", ""},
      {true, "WAITING", "JSMITH?", "Get Unread Messages addressed to"},
      {true, "SINCE 07/04", "Get All Messages SINCE 07/04?", ""},
      {true, "READ NEW NS FT", "Follow NEW Messages by THREAD?", ""},
      {true, "100-200", "Get All Messages FROM # 100-200?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row1);
    cfg->SigFlags[0] = uint16_t(c.on ? flags() | kSigReadMethod : flags() & ~kSigReadMethod);
    sig_set_read_method(c.method);
    uint16_t before = flags();
    run_options("s<Enter><Dump><Enter><Esc>");   // Yes keeps everything
    std::vector<std::string> screens = take_screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find(c.row1), std::string::npos);
    if (c.row0[0]) {
      EXPECT_LT(screens[0].find(c.row0), screens[0].find(c.row1));
    }
    EXPECT_EQ(flags(), before);
    EXPECT_STREQ(record_on_disk(0).read_method, c.method);
  }
}

TEST_F(SigOptions, TopicDefaults) {
  struct Case {
    const char* typed;
    int16_t read[3];
    bool option_on;
    int beeps;
  } cases[] = {
      {"<Esc>", {1, 0, 1}, false, 1},
      {"n" "y" "n" "<Esc>", {0, 0, 1}, false, 2},   // Games off; the OFF question beeps; Esc stops
      {"n" "n" "y" "n", {1, 1, 1}, true, 1},        // Games Misc on
      {"<Left><Enter>", {1, 1, 1}, true, 0},        // Yes: every topic on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    sig_table.rec.topic_read[0] = 1;
    sig_table.rec.topic_read[1] = 0;
    sig_table.rec.topic_read[2] = 1;
    sig_record_save();
    cfg->SigFlags[0] |= kSigTopicDefaults;
    int beeps = kit_beep_count();
    run_options((std::string("c<Dump>") + c.typed).c_str());   // the queued Esc leaves the options
    sig_record r = record_on_disk(0);
    for (int t = 0; t < 3; t++) EXPECT_EQ(r.topic_read[t], c.read[t]) << t;
    EXPECT_EQ(flags() & kSigTopicDefaults, c.option_on ? kSigTopicDefaults : 0);
    EXPECT_EQ(kit_beep_count() - beeps, c.beeps);
    EXPECT_NE(take_dumps().find("Turn on ALL Topic Defaults?"), std::string::npos);
  }
  run_options("cn<Dump><Esc>");
  std::string screen = take_dumps();
  EXPECT_NE(screen.find("\"Games\" is now ON. Turn it OFF?"), std::string::npos);
}

TEST_F(SigOptions, UpdateTopicsAsksForEachTopicAndItsDate) {
  strcpy(sig_table.rec.topic_date[0], "5-DEC-2026 09:30");
  topic_add("Zeta");
  for (int t = 0; t < 4; t++) sig_table.rec.topic_update[t] = 0;
  sig_record_save();
  // Not all; Games from 01/01/26; Games Misc from 00/00/00; not Utilities;
  // Zeta's whole directory.
  keys("n" "y" "<Dump>" "0101<Enter>" "y" "n" "<Enter>" "n" "y" "y");
  update_catalog_action(0);
  sig_record r = record_on_disk(0);
  int16_t want[4] = {1, 1, 0, 1};
  for (int t = 0; t < 4; t++) EXPECT_EQ(r.topic_update[t], want[t]) << t;
  EXPECT_STREQ(r.topic_date[0], "1-JAN-2026");
  EXPECT_STREQ(r.topic_date[1], "0--2000");
  EXPECT_STREQ(r.topic_date[2], "");
  EXPECT_STREQ(r.topic_date[3], "");
  EXPECT_EQ(flags() & kSigCatalog, kSigCatalog);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_NE(take_dumps().find("Update since what DATE: 12/05/26"), std::string::npos);

  keys("<Esc>");   // at "Update ALL Topics?": the option off again
  update_catalog_action(0);
  EXPECT_EQ(flags() & kSigCatalog, 0);
  keys("y");
  update_catalog_action(0);
  for (int t = 0; t < 4; t++) EXPECT_EQ(record_on_disk(0).topic_update[t], 1) << t;
  EXPECT_STREQ(record_on_disk(0).topic_date[0], "1-JAN-2026");
  keys("n" "y" "<Esc>" "<Esc>");   // Esc at the date keeps it; Esc at a topic stops
  update_catalog_action(0);
  EXPECT_EQ(flags() & kSigCatalog, 0);
  EXPECT_STREQ(record_on_disk(0).topic_date[0], "1-JAN-2026");
  EXPECT_EQ(kit_beep_count(), 2);

  cfg->SigFlags[0] |= kSigTopicList;   // the topic list is not fetched yet
  keys("x");
  update_catalog_action(0);
  EXPECT_EQ(flags() & kSigCatalog, 0);
  EXPECT_EQ(kit_beep_count(), 3);
}

TEST_F(SigOptions, SigsFromPosition28OnGetNoDate) {
  for (int i = 1; i <= 28; i++) snprintf(cfg->SigName[i], 20, "SIG%02d", i);
  cfg->SigCount = 29;
  current_sig = 28;
  sig_table.pos = 28L * kSigRecordSize;
  cfg->SigFlags[28] = 0x3F;
  for (int t = 0; t < 3; t++) sig_table.rec.topic_update[t] = 0;
  keys("nyyy");   // three topics without a date: asked nothing about dates
  update_catalog_action(0);
  for (int t = 0; t < 3; t++) {
    EXPECT_EQ(record_on_disk(28).topic_update[t], 1) << t;
    EXPECT_STREQ(record_on_disk(28).topic_date[t], "") << t;
  }
}

TEST_F(SigOptions, AuxiliaryScriptToggle) {
  struct Case {
    bool on_before, topics_known;
    const char* typed;
    bool on_after;
    int beeps;
    const char* shown;   // on the status line when the options are left
  } cases[] = {
      {true, true, "a<Esc>", false, 0, ""},   // on: only switched off, the menu stays
      {false, false, "a<Dump>x<Esc>", false, 1, ""},   // the topic check's message, held
      {false, true, "a<Esc>", false, 1, ""},
      {false, true, "ay<Esc>", true, 0, ""},   // the script in the file editor
      {false, true, "an", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    cfg->SigFlags[0] = uint16_t(c.on_before ? flags() | kSigAuxScript : flags() & ~kSigAuxScript);
    cfg->SigFlags[0] = uint16_t(c.topics_known ? flags() & ~kSigTopicList : flags() | kSigTopicList);
    status_show("");
    int beeps = kit_beep_count();
    run_options(c.typed);
    EXPECT_EQ(flags() & kSigAuxScript, c.on_after ? kSigAuxScript : 0);
    EXPECT_EQ(kit_beep_count() - beeps, c.beeps);
    EXPECT_EQ(screen_row(24).substr(0, strlen(c.shown) + 1), std::string(c.shown) + " ");
    EXPECT_EQ(kit_keys_queued(), 0);
    if (!c.topics_known) {
      EXPECT_NE(take_dumps().find("You must login first to initialize the SIG topics."), std::string::npos);
    }
  }
  EXPECT_EQ(read_file("IBMPRO.CMD"), "\x1a");   // made by the editor, empty
}

TEST_F(SigOptions, HighMarkerSetsTheDiskPointer) {
  struct Case {
    int32_t high;
    const char* typed;
    int32_t new_high, disk;
  } cases[] = {
      {500, "300<Enter>", 300, 0}, {500, "600<Enter>", 600, 1}, {500, "500<Enter>", 500, 7},
      {0, "1<Enter>", 1, 0},       {500, "0<Enter>", 500, 7},   {500, "<Esc>", 500, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    cfg->SigHighMsg[0] = c.high;
    cfg->SigDiskPtr[0] = 7;
    int beeps = kit_beep_count();
    keys((std::string(c.typed[0] == '<' ? "" : kClear) + c.typed).c_str());
    high_marker_action(0);
    EXPECT_EQ(int(cfg->SigHighMsg[0]), c.new_high);
    EXPECT_EQ(int(cfg->SigDiskPtr[0]), c.disk);
    EXPECT_EQ(kit_beep_count() - beeps, strcmp(c.typed, "0<Enter>") == 0 ? 1 : 0);
  }
  cfg->SigHighMsg[0] = 500;
  keys("<Dump><Esc>");
  high_marker_action(0);
  EXPECT_NE(take_dumps().find("High Message Number:    500"), std::string::npos);
}

TEST_F(SigOptions, ExplicitDownloadQueuesARequest) {
  ASSERT_EQ(mkdir("dl", 0755), 0);
  ASSERT_EQ(mkdir("other", 0755), 0);
  write_file("dl/have.zip", "old");
  struct Case {
    const char* file_path;
    const char* local;
    const char* stored;   // null: refused
  } cases[] = {
      {"dl", "game.zip", "dl/game.zip"},
      {"dl", "other/x.zip", "other/x.zip"},   // a directory part: as typed
      {"", "game.zip", "game.zip"},
      {"dl", "have.zip", "dl/have.zip"},      // an existing file
      {"", "nodir/x.zip", nullptr},
      {"dl", "have.zip/x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    strcpy(cfg->FilePath, c.file_path);
    int before = requests();
    int beeps = kit_beep_count();
    // The second topic, the name on the service, the local name; a refusal holds its message.
    keys((std::string("<Down><Enter>GAME.ZIP  extra<Enter>") + c.local + "<Enter><Dump>" +
          (c.stored ? "" : "x")).c_str());
    explicit_download_action(0);
    std::string screen = take_dumps();
    if (!c.stored) {
      EXPECT_EQ(requests(), before);
      EXPECT_EQ(kit_beep_count() - beeps, 1);
      EXPECT_NE(screen.find("Invalid path or filename!"), std::string::npos);
      EXPECT_EQ(kit_get_key(), 'x');   // the held key acts as usual
      continue;
    }
    ASSERT_EQ(requests(), before + 1);
    mail_record r = last_request();
    EXPECT_EQ(r.kind, kKindDownload);
    EXPECT_EQ(r.state, kStatePending);
    EXPECT_EQ(r.sig_index, 0);
    EXPECT_STREQ(r.status, "Games");   // the first word of "Games Misc"
    EXPECT_STREQ(r.subject, "GAME.ZIP");
    EXPECT_STREQ(r.file_name, c.stored);
    EXPECT_STREQ(r.from_id, "UNKNOWN");
    EXPECT_STREQ(r.date, "UNKNOWN");
    EXPECT_STREQ(r.to_id, " 9-SEP");   // the day it was asked for
    EXPECT_STREQ(r.address, "");
  }
  EXPECT_FALSE(file_exists("dl/game.zip"));   // only tried
  EXPECT_EQ(read_file("dl/have.zip"), "old");

  int before = requests();
  cfg->SigFlags[0] &= uint16_t(~kSigOn);
  explicit_download_action(0);
  EXPECT_EQ(kit_beep_count(), 2 + 2);
  cfg->SigFlags[0] |= kSigOn;
  topic_clear_all();
  explicit_download_action(0);
  EXPECT_EQ(screen_row(24).substr(0, 26), "No topics to choose from! ");
  EXPECT_EQ(requests(), before);
}
