// The DEFAULT SETTINGS dialog and the menu-location dialog.
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "platform/video.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "store/sigs.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Every field of the first-time form, in order; the two pick-list fields
// take arrow keys.
std::string form_keys(const char* name, const char* user, const char* password, const char* access,
                      const char* phone, const char* port, const char* baud, const char* prefix,
                      const char* path) {
  return std::string(name) + "<Enter>" + user + "<Enter>" + password + "<Enter>" + access + "<Enter>" + phone +
         "<Enter>" + port + "<Enter>" + baud + "<Enter>" + prefix + "<Enter>" + path + "<Enter>";
}

}  // namespace

TEST_F(ShellTest, FirstRunStoresWhatWasTyped) {
  start_shell();
  keys(form_keys("John Smith", "jsmith", "secret", "<Down>", "5551234", "0 ", "<Down><Down>", "AT",
                 "c:\\dl\\").c_str());
  settings_dialog(1);
  EXPECT_EQ(first_run_state, 0);
  EXPECT_EQ(settings_dirty, 1);
  settings_save();
  settings_load();
  EXPECT_STREQ(cfg->RealName, "John Smith");
  EXPECT_STREQ(cfg->Username, "JSMITH");
  EXPECT_STREQ(cfg->Access, "SprintNet");
  EXPECT_STREQ(cfg->PhoneNum, "5551234");
  EXPECT_EQ(cfg->CommPort, 2);
  EXPECT_EQ(cfg->BaudRate, 19200);   // the list opened on 2400, the stored rate
  EXPECT_STREQ(cfg->DialPfix, kDefaultDialPrefix);
  EXPECT_STREQ(cfg->FilePath, "C:\\DL");
  EXPECT_EQ(std::string(cfg->Password).find("secret"), std::string::npos);
  char plain[13];
  password_get(plain);
  EXPECT_STREQ(plain, "secret");
  EXPECT_EQ(screen_row(12).find("secret"), std::string::npos);   // never shown
}

TEST_F(ShellTest, FieldChecksRefuseAndStay) {
  start_shell();
  // A one-word name beeps; a two-character password beeps; an empty one is
  // refused while no password is known.
  keys(form_keys("John<Enter> Smith", "x", "ab<Enter><BS><BS><Enter>pwd", "", "1", "1", "", "ATDT", "")
           .c_str());
  settings_dialog(1);
  EXPECT_EQ(kit_beep_count(), 3);
  EXPECT_STREQ(cfg->RealName, "John Smith");
  EXPECT_EQ(cfg->CommPort, 1);
  EXPECT_STREQ(cfg->Access, "Tymnet");
  EXPECT_STREQ(cfg->FilePath, "");
  char plain[13];
  password_get(plain);
  EXPECT_STREQ(plain, "pwd");
}

TEST_F(ShellTest, EmptyPasswordKeepsTheStoredOne) {
  password_put("known1");
  strcpy(cfg->RealName, "Ann Other");
  strcpy(cfg->Username, "ANN");
  strcpy(cfg->Access, "PTT");
  first_run_state = 0;
  start_shell();
  keys("<Home>");   // the preview: any key but Esc and the arrows goes on to the form
  keys(form_keys("", "", "", "", "", "", "", "", "").c_str());
  settings_dialog(0);
  char plain[13];
  password_get(plain);
  EXPECT_STREQ(plain, "known1");
  EXPECT_STREQ(cfg->Access, "PTT");   // the list opened on the stored route
  EXPECT_STREQ(cfg->RealName, "Ann Other");
}

TEST_F(ShellTest, EscAsksWhetherToSave) {
  start_shell();
  keys("Jim Beam<Enter><Esc>n");
  settings_dialog(1);
  EXPECT_EQ(first_run_state, 1);   // nothing stored: the start-up ends the program
  EXPECT_EQ(settings_dirty, 0);
  keys("Jim Beam<Enter><Esc>y");
  settings_dialog(1);
  EXPECT_EQ(first_run_state, 0);   // the first time stores the presets, not the edits
  EXPECT_STREQ(cfg->RealName, "");
  strcpy(cfg->RealName, "Old Name");
  keys("<Home>New Name<Esc>Y");   // later: the edits are accepted
  settings_dialog(0);
  EXPECT_STREQ(cfg->RealName, "New Name");
}

TEST_F(ShellTest, PreviewArrowsMoveTheBar) {
  first_run_state = 0;
  start_shell();
  keys("<Right>");
  settings_dialog(0);
  EXPECT_EQ(kit_get_key(), kKeyRight);
  EXPECT_EQ(kit_get_key(), kKeyEnter);
  keys("<Left>");
  settings_dialog(0);
  EXPECT_EQ(kit_get_key(), kKeyLeft);
  EXPECT_EQ(kit_keys_queued(), 0);
}

TEST_F(ShellTest, PickListHeadersFollowTheStoredValues) {
  start_shell();
  strcpy(cfg->Access, "SprintNet");
  cfg->BaudRate = 9600;
  keys("<Esc>n");
  settings_dialog(1);
  EXPECT_STREQ(picklist_header(settings_picklist_connect()), "13 14 5 2 Connect Via");
  EXPECT_STREQ(picklist_header(settings_picklist_baud()), "16 14 5 4 Baud Rates");
  strcpy(cfg->Access, "Telenet");   // not in the list: the header stays as it was
  keys("<Esc>n");
  settings_dialog(1);
  EXPECT_STREQ(picklist_header(settings_picklist_connect()), "13 14 5 2 Connect Via");
}

TEST_F(ShellTest, ScheduledSigsAreListed) {
  cfg->SigCount = 3;
  strcpy(cfg->SigName[0], "ALPHA");
  strcpy(cfg->SigName[2], "GAMMA");
  cfg->SigFlags[0] = kSigOn | kSigScheduled;
  cfg->SigFlags[2] = kSigOn | kSigScheduled;
  start_shell();
  keys("<Dump><Esc>n");
  settings_dialog(1);
  std::string screens = take_dumps();
  EXPECT_NE(screens.find("SIG Schedule"), std::string::npos);
  EXPECT_NE(screens.find("GAMMA"), std::string::npos);
}

TEST_F(ShellTest, MenuLocationDialog) {
  for (const char* name : {"FIRST Forum", "SECOND Forum"}) {
    strcpy(cfg->SigName[cfg->SigCount], name);
    sig_install();
    cfg->SigCount++;
  }
  start_shell();
  struct Case {
    int sig;
    const char* keys;
    const char* code;
  } cases[] = {
      {0, "<Esc>", "GRO"},                                          // no code yet: GRO
      {0, "<Down><Enter>", "COM"},
      {0, "<Esc>", "COM"},                                          // a code stays
      {0, "<Down><Down><Down><Down><Down><Down><Down><Enter>", "DEF"},   // DEFAULT SIG
      {1, "<Down><Down><Down><Down><Down><Down><Down><Enter>", "MAI"},   // a second default: MAIN MENU
      {1, "<Down><Down><Down><Down><Down><Down><Enter>", "OTH"},         // CUSTOM
  };
  for (const Case& c : cases) {
    current_sig = c.sig;
    sig_record_load();
    keys(c.keys);
    menu_location_dialog();
    EXPECT_STREQ(cfg->SigCode[c.sig], c.code) << c.keys;
    if (strcmp(c.code, "MAI") == 0) {
      EXPECT_EQ(screen_row(24).substr(0, 43), "You already have a Default SIG! FIRST Forum");
    }
  }
  EXPECT_STREQ(sig_get_menu_words(), "GRO CUS");
  keys("<End><Down><Down><Down><Down><Down><Down><Down><Down><Enter>go forum<Enter>");
  menu_location_dialog();
  EXPECT_STREQ(cfg->SigCode[1], "OTH");
  EXPECT_STREQ(sig_get_menu_words(), "go forum");
  EXPECT_EQ(kit_beep_count(), 2 + 3);   // two Esc beeps, three for the second default
}
