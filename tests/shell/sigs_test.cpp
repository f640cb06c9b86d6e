// SIG management: adding, renaming and deleting SIGs and topics, the two
// pickers and "SIG Controls...".
#include <cstring>

#include "core/app.h"
#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "shell/menus.h"
#include "shell/sig_options.h"
#include "shell/sig_picker.h"
#include "shell/sig_utilities.h"
#include "store/sigs.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr uint16_t kNewSig = 0xBF;   // on, scheduled, retrieve, post, download, upload, topic list

class Sigs : public ShellTest {
 protected:
  // The screen with the SIGS pull-down open.
  static std::string sigs_pulldown() {
    keys("<Dump><Esc>");
    menu_run(shell_menus.sigs);
    return take_dumps();
  }
};

}  // namespace

TEST_F(Sigs, AddNewSigLaysOutTheSettingsAndTheRecord) {
  start_shell();
  // The second item of Utilities' S.. items; CUSTOM in the menu-location list.
  keys("aIBMPRO Forum<Enter><Down><Down><Down><Down><Down><Down><Enter>");
  menu_run(shell_menus.utilities);   // the queued Esc leaves it
  EXPECT_EQ(cfg->SigCount, 1);
  EXPECT_STREQ(cfg->SigName[0], "IBMPRO Forum");
  EXPECT_EQ(cfg->SigFlags[0], kNewSig);
  EXPECT_STREQ(cfg->SigCode[0], "OTH");
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_EQ(screen_row(24).substr(0, 27), "IBMPRO Forum SIG Installed.");
  sig_record r = record_on_disk(0);
  EXPECT_EQ(r.sig_number, 0);
  EXPECT_EQ(r.topic_count, 0);
  EXPECT_STREQ(r.sig_name, "IBMPRO Forum");
  EXPECT_STREQ(r.menu_words, "GRO CUS");
  EXPECT_EQ(menu_item_count(shell_menus.sigs), 1);
  EXPECT_STREQ(menu_item_help(shell_menus.main_bar, 4), " SIGS Forums & Databases");

  keys("aMACSIG<Enter><Esc>");   // Esc in the menu-location box: a beep, "GRO"
  menu_run(shell_menus.utilities);
  EXPECT_EQ(cfg->SigCount, 2);
  EXPECT_STREQ(cfg->SigCode[1], "GRO");
  EXPECT_EQ(record_on_disk(1).sig_number, 1);
  EXPECT_STREQ(record_on_disk(1).sig_name, "MACSIG");
  EXPECT_EQ(read_file(kSigsDat).size(), 2u * kSigRecordSize);
  EXPECT_EQ(current_sig, 0);
  EXPECT_NE(sigs_pulldown().find("MACSIG"), std::string::npos);
}

TEST_F(Sigs, AddNewSigTakesOrRefusesTheName) {
  install_sig("IBMPRO Forum");
  start_shell();
  struct Case {
    const char* typed;
    const char* stored;   // null: refused
    int beeps;
    const char* status;
  } cases[] = {
      {"0ABC", nullptr, 1, ""},
      {"ibm stuff", nullptr, 1, "That SIG is already on disk."},
      {"../ETC", nullptr, 1, ""},
      {"A", nullptr, 1, ""},
      {"7", "7", 1, "7 SIG Installed."},   // the beep: Esc in the menu-location box
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS", 1, "ABCDEFGHIJKLMNOPQRS SIG Installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int count = cfg->SigCount;
    int beeps = kit_beep_count();
    keys((std::string("a").append(c.typed) + "<Enter><Esc>").c_str());   // Esc: the location box, or the pull-down
    menu_run(shell_menus.utilities);
    EXPECT_EQ(kit_beep_count() - beeps, c.beeps);
    EXPECT_EQ(screen_row(24).substr(0, strlen(c.status) + 1), std::string(c.status) + " ");
    if (!c.stored) {
      EXPECT_EQ(cfg->SigCount, count);
      EXPECT_EQ(read_file(kSigsDat).size(), size_t(count) * kSigRecordSize);
      continue;
    }
    EXPECT_EQ(cfg->SigCount, count + 1);
    EXPECT_STREQ(cfg->SigName[count], c.stored);
    EXPECT_STREQ(record_on_disk(count).sig_name, c.stored);
  }
}

TEST_F(Sigs, NameRulesKeepTheFilesInThisDirectory) {
  struct Case {
    const char* typed;
    const char* name;   // null: refused
  } sig_names[] = {
      {"IBMPRO Forum", "IBMPRO Forum"}, {"  IBM   PRO  ", "IBM PRO"}, {"7", "7"}, {"A", nullptr},
      {"0ABC", nullptr}, {"", nullptr}, {"../up", nullptr}, {"a/b Forum", nullptr},
      {"Forum a/b", "Forum a/b"}, {"a\\b", nullptr}, {".hidden", nullptr}, {"x..y", nullptr},
      {"a\x01z", nullptr}, {"ABCDEFGHIJKLMNOPQR STUV", "ABCDEFGHIJKLMNOPQR"},
      {"MAIL Forum", nullptr}, {"session", nullptr}, {"MAILBOX Forum", "MAILBOX Forum"},   // mail.tmp, SESSION.TMP
  };
  for (const Case& c : sig_names) {
    char out[20];
    int r = sig_name_take(c.typed, out);
    EXPECT_EQ(r, c.name ? 0 : 1) << c.typed;
    if (c.name) {
      EXPECT_STREQ(out, c.name) << c.typed;
    }
  }
  Case topic_names[] = {{"X", nullptr}, {"0abc", nullptr}, {"Ok", "Ok"}, {" New   Topic ", "New Topic"}};
  for (const Case& c : topic_names) {
    char out[20];
    EXPECT_EQ(topic_name_take(c.typed, out), c.name ? 0 : 1) << c.typed;
    if (c.name) {
      EXPECT_STREQ(out, c.name) << c.typed;
    }
  }
}

TEST_F(Sigs, AFullTableTakesNoMoreSigs) {
  for (int i = 0; i < kMaxSigs; i++) snprintf(cfg->SigName[i], 20, "SIG%02d", i);
  cfg->SigCount = kMaxSigs;
  start_shell();
  keys("a<Esc>");   // no prompt opens
  menu_run(shell_menus.utilities);
  EXPECT_EQ(kit_beep_count(), 1);
  EXPECT_EQ(screen_row(24).substr(0, 43), " No room for another SIG: 32 are installed.");
  EXPECT_EQ(cfg->SigCount, kMaxSigs);
  EXPECT_EQ(settings_dirty, 0);
}

TEST_F(Sigs, EditSigNameRenamesInTheTableTheRecordAndThePullDown) {
  install_sig("ALPHA");
  install_sig("BETA");
  start_shell();
  keys("<Enter><Down><Enter>0BAD<Enter><Esc>");   // Edit SIG Name, BETA, a bad name
  menu_run(shell_menus.sig_edit);
  EXPECT_STREQ(cfg->SigName[1], "BETA");
  EXPECT_EQ(kit_beep_count(), 1);
  keys("<Enter><Down><Enter>Gamma Ray Forum<Enter>");
  menu_run(shell_menus.sig_edit);
  EXPECT_STREQ(cfg->SigName[1], "Gamma Ray Forum");
  EXPECT_STREQ(record_on_disk(1).sig_name, "Gamma Ray Forum");
  EXPECT_EQ(current_sig, 0);
  EXPECT_STREQ(sig_table.rec.sig_name, "ALPHA");   // the first SIG's record is current again
  EXPECT_NE(sigs_pulldown().find("Gamma Ray Forum"), std::string::npos);
}

TEST_F(Sigs, EditSigTopicRenamesTheTopicChosen) {
  install_sig("IBMPRO", {"Games", "Games Misc", "Utilities"});
  start_shell();
  // Edit SIG Topic: the one SIG, then the second topic.
  keys("<Down><Enter><Enter><Dump><Down><Enter>  Arcade   Games <Enter>");
  menu_run(shell_menus.sig_edit);
  EXPECT_NE(take_dumps().find(" Please select a topic to edit"), std::string::npos);
  sig_record r = record_on_disk(0);
  EXPECT_STREQ(r.topic_name[0], "Games");
  EXPECT_STREQ(r.topic_name[1], "Arcade Games");
  EXPECT_EQ(kit_beep_count(), 0);
  keys("<Enter><Enter><Esc><Esc>");   // Esc in the topic picker: nothing chosen
  menu_run(shell_menus.sig_edit);
  keys("<Enter><Enter><Enter>X<Enter><Esc>");   // a one-letter name
  menu_run(shell_menus.sig_edit);
  EXPECT_EQ(kit_beep_count(), 2);
  EXPECT_STREQ(record_on_disk(0).topic_name[0], "Games");
}

TEST_F(Sigs, DeleteSigTopicMovesTheLaterTopicsUp) {
  install_sig("IBMPRO", {"Games", "Games Misc", "Utilities"});
  sig_table.rec.topic_read[2] = 0;
  sig_table.rec.topic_update[2] = 0;
  sig_record_save();
  start_shell();
  keys("<End><Enter><Enter><Down><Enter>");
  menu_run(shell_menus.sig_edit);
  sig_record r = record_on_disk(0);
  EXPECT_EQ(r.topic_count, 2);
  EXPECT_STREQ(r.topic_name[0], "Games");
  EXPECT_STREQ(r.topic_name[1], "Utilities");
  EXPECT_EQ(r.topic_read[1], 0);
  EXPECT_EQ(r.topic_update[1], 0);
  EXPECT_STREQ(r.topic_name[2], "");
  EXPECT_EQ(screen_row(24).substr(0, 19), "Games Misc Deleted ");
  keys("<End><Enter><Enter><Esc>");   // Esc deletes nothing
  menu_run(shell_menus.sig_edit);
  EXPECT_EQ(record_on_disk(0).topic_count, 2);
}

TEST_F(Sigs, DeleteSigRemovesItFromTheTableTheFileAndThePullDown) {
  install_sig("ALPHA");
  install_sig("BETA");
  install_sig("GAMMA");
  cfg->SigNewCount[1] = 5;
  cfg->SigNewCount[2] = 7;
  start_shell();
  keys("<End><Up><Enter><Down><Enter>");   // Delete SIG, BETA
  menu_run(shell_menus.utilities);
  EXPECT_EQ(cfg->SigCount, 2);
  EXPECT_STREQ(cfg->SigName[1], "GAMMA");
  EXPECT_EQ(cfg->SigNewCount[1], 7);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_EQ(read_file(kSigsDat).size(), 2u * kSigRecordSize);
  EXPECT_EQ(record_on_disk(1).sig_number, 1);
  EXPECT_STREQ(record_on_disk(1).sig_name, "GAMMA");
  std::string pulldown = sigs_pulldown();
  EXPECT_EQ(pulldown.find("BETA"), std::string::npos);
  EXPECT_NE(pulldown.find("GAMMA"), std::string::npos);
  EXPECT_NE(screen_row(10).find("   7 NEW Messages in GAMMA SIG "), std::string::npos);   // redrawn
  EXPECT_EQ(screen_row(11).find("NEW Messages"), std::string::npos);
  for (int i = 0; i < 2; i++) {
    keys("<Enter><Enter>");
    menu_run(shell_menus.utilities);
  }
  EXPECT_EQ(cfg->SigCount, 0);
  EXPECT_EQ(menu_item_count(shell_menus.sigs), 0);
  EXPECT_STREQ(menu_item_help(shell_menus.main_bar, 4), " Select UTILITIES to install new SIGS");
  EXPECT_EQ(read_file(kSigsDat), std::string(kSigRecordSize, '\0'));
}

TEST_F(Sigs, ZeroMessageCounter) {
  install_sig("ALPHA");
  install_sig("BETA");
  cfg->SigNewCount[1] = 12;
  start_shell();
  ASSERT_NE(screen_row(10).find("12 NEW Messages in BETA SIG"), std::string::npos);
  keys("<End><Enter><Down><Enter>");
  menu_run(shell_menus.utilities);
  EXPECT_EQ(cfg->SigNewCount[1], 0);
  EXPECT_EQ(settings_dirty, 1);
  EXPECT_EQ(screen_row(10).find("NEW Messages"), std::string::npos);
}

TEST_F(Sigs, SigControlsGoesThroughTheScheduledSigs) {
  install_sig("ALPHA");
  install_sig("BETA");
  install_sig("GAMMA");
  for (int i = 0; i < 3; i++) cfg->SigFlags[i] &= uint16_t(~kSigScheduled);
  start_shell();
  keys("<Esc>");   // leaves nothing but the keys of this case
  sig_controls_action(0);
  EXPECT_EQ(kit_beep_count(), 1);
  EXPECT_EQ(screen_row(24).substr(0, 27), "No SIG Sessions scheduled. ");
  EXPECT_EQ(kit_get_key(), kKeyEsc);

  cfg->SigFlags[0] |= kSigScheduled;
  cfg->SigFlags[2] |= kSigScheduled;
  // GAMMA, its options (titled GAMMA): Scheduled off; then only ALPHA is offered.
  keys("<Dump><Down><Enter><Dump><Enter><Esc><Dump><Esc>");
  sig_controls_action(0);
  EXPECT_EQ(cfg->SigFlags[2] & kSigScheduled, 0);
  EXPECT_EQ(cfg->SigFlags[0] & kSigScheduled, kSigScheduled);
  std::vector<std::string> screens = take_screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(screens[0].find("ALPHA"), std::string::npos);
  EXPECT_EQ(screens[0].find("BETA"), std::string::npos);   // not scheduled
  EXPECT_NE(screens[1].find("GAMMA───"), std::string::npos);   // the options' title
  EXPECT_EQ(screens[2].find("GAMMA"), std::string::npos);
}

TEST_F(Sigs, TopicPickerModes) {
  install_sig("IBMPRO", {"Games Misc", "Ab", "Utilities"});
  start_shell();
  struct Case {
    TopicMode mode;
    const char* keys;
    int result;
    const char* line;
  } cases[] = {
      {kTopicPlain, "<Down><Enter>", 2, "Utilities"},   // "Ab" is not offered
      {kTopicPlain, "<Enter>", 0, "Games"},             // the first word
      {kTopicPlain, "<Esc>", -1, "Games"},              // Esc: the first topic
      {kTopicEdit, "<Esc>", -1, ""},
      {kTopicReader, "<Esc>", -1, ""},
      {kTopicReader, "<Down><Enter>", 2, "Utilities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    keys(c.keys);
    EXPECT_EQ(topic_pick(c.mode), c.result);
    EXPECT_STREQ(words.line, c.line);
  }
  keys("<Down><Enter>");   // the store's topic choice goes through the picker
  EXPECT_EQ(topic_select(0), 0);
  EXPECT_STREQ(words.line, "Utilities");
  EXPECT_EQ(kit_beep_count(), 0);
}

TEST_F(Sigs, SigConferenceAreaIsTheChosenSig) {
  install_sig("ALPHA");
  install_sig("BETA");
  start_shell();
  keys("c<F4><Down><Enter><Down><Enter>");   // Conference, SIG Conference Area, BETA
  run_main_loop(4);
  EXPECT_EQ(app.conference_area, 2);
  EXPECT_EQ(app.session_requested, 1);
  EXPECT_EQ(app.session_kind, 2);
}

TEST_F(Sigs, SigConferenceAreaWithoutSigsStartsNothing) {
  start_shell();
  keys("c<F4><Down><Enter><Dump>x<Esc><Esc>");   // the message is held until a key
  run_main_loop(1);
  EXPECT_EQ(app.session_requested, 0);
  EXPECT_EQ(kit_beep_count(), 1);
  // The Communications pull-down reaches down over the status line's middle.
  EXPECT_NE(take_dumps().find("\nNo SIG Sessions sched"), std::string::npos);
}
