// terminal/conference_menu.cpp -- the conference's options menu, and the
// sending and asking its items share with the keys.
#include <cstdio>

#include "core/notify.h"
#include "core/words.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/ascii.h"
#include "session/line.h"
#include "terminal/conference.h"
#include "terminal/online.h"
#include "transfer/transfer.h"

namespace {

// Builds the conference's options menu from one table and carries out the row the user picks. Each
// row pairs an Act with the text it needs, and option_chosen uses the chosen item's number as an
// index into that table. Rows that send a line go through conference_send, which filters the
// characters and ends the line; rows that ask first reach it through conference_ask_send. Leaving
// is signalled by conf_state, which conference_options reads once the menu returns.
// conference_menu_build has to run before that, as it stores the menu's handle.
enum class Act { kLine, kAskLine, kLogOff, kShell, kUpload, kBell, kExit, kRule };

struct Option {
  const char* text;
  const char* help;
  Act act;
  // For kAskLine it ends in a blank, because the answer is joined on directly.
  const char* command;    // the line, or what goes before the answer
  const char* question;   // for kAskLine
};

// In menu order: an item's number is its row here.
constexpr Option kOptions[] = {
    {"Available List", "See who is available to talk", Act::kLine, "/WHO A", nullptr},
    {"Idle List", "See who is NOT in Conference", Act::kLine, "/WHO I", nullptr},
    {"Private List", "See what groups are private", Act::kLine, "/WHO P", nullptr},
    {"Public List", "See what groups are NOT private", Act::kLine, "/WHO N", nullptr},
    {"", nullptr, Act::kRule, nullptr, nullptr},
    {"Real Name...", "Display real username of another (nicknamed) user", Act::kAskLine, "/RNAME ", "What name:"},
    {"Who Is...", "Display someone's profile", Act::kAskLine, "/WHOIS ", "What name:"},
    {"", nullptr, Act::kRule, nullptr, nullptr},
    {"Close Group (Private)", "Make your conference private", Act::kLine, "/GPRIV", nullptr},
    {"Open Group (Public)", "Make your conference public", Act::kLine, "/NOGPRIV", nullptr},
    {"Group Name Change", "Change the name of your conference group", Act::kAskLine, "/GNAME ", "What GROUP name:"},
    {"", nullptr, Act::kRule, nullptr, nullptr},
    {"Mail", "Access your Mailbox", Act::kLine, "/MAIL", nullptr},
    {"Log Off", "Bail out and Hang up", Act::kLogOff, nullptr, nullptr},
    {"Shell to DOS", nullptr, Act::kShell, nullptr, nullptr},
    {"Upload a text file", nullptr, Act::kUpload, nullptr, nullptr},
    {"TOGGLE Bell", nullptr, Act::kBell, nullptr, nullptr},
    {"", nullptr, Act::kRule, nullptr, nullptr},
    {"EXIT", "Exit Conference", Act::kExit, nullptr, nullptr},
    {"HELP", "Display Quorra HELP file", Act::kLine, "/HELP", nullptr},
};
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];
static_assert(kOptionCount == 20, "sixteen items and four rules");

constexpr MenuAttrs kAttrs = {15, 0x70, 0x13, 0x17};
constexpr int kChoice = kItemAction | kItemLeave;

void dos_shell() {
  constexpr const char* kHint = "***  Type EXIT to resume ***";
  int w = win_open(0, 0, 24, 79, "", kWinShown, 0, 0, 1, ' ');
  // A window that did not open costs only the hint on screen; the shell still runs.
  if (w >= 0) win_print_at(w, 23, 0, kHint, -1);
  char note[64];
  snprintf(note, sizeof note, "\n%s\n\n", kHint);
  online_command_processor(note);
  if (w >= 0) win_close(w);
}

void text_file_upload() {
  if (notify_prompt("What FileName?") != 0) return;
  char name[kLineBufferSize];
  // Copied out of the shared line buffer, so a later use of that buffer cannot change the name
  // during the upload.
  snprintf(name, sizeof name, "%s", words.line);
  if (text_upload(name) != 0) kit_beep();
}

int option_chosen(int item) {
  if (item < 0 || item >= kOptionCount) return 0;
  const Option& o = kOptions[item];
  switch (o.act) {
    case Act::kLine: conference_send(o.command, 0); break;
    case Act::kAskLine: conference_ask_send(o.question, o.command); break;
    case Act::kLogOff:
      // The host gets its ^Z here; the state set next makes conference_options return 1.
      line_put(kSub);
      conference.conf_state = kConfLogOff;
      break;
    case Act::kExit:
      line_put(kSub);
      conference.conf_state = kConfExit;
      break;
    case Act::kShell: dos_shell(); break;
    case Act::kUpload: text_file_upload(); break;
    case Act::kBell: conference.bell_on = !conference.bell_on; break;
    case Act::kRule: break;
  }
  // The result is 0 for every row, so a wish to leave travels in conf_state alone.
  return 0;
}

}  // namespace

void conference_menu_build() {
  // A second call does nothing; after conference_reset the state is kConfUnbuilt again and the
  // menu is built anew.
  if (conference.conf_state != kConfUnbuilt) return;
  int m = menu_create(2, 55, " Options Menu ", kMenuPulldown | kMenuFrame, kAttrs, "NO HELP");
  if (m < 0) kit_fatal("Unable to make the conference menu.  Aborting");
  for (const Option& o : kOptions) {
    // Rules are added as items too, which keeps the item numbers in step with the rows of
    // kOptions.
    int kind = o.act == Act::kRule ? kItemSeparator : kChoice;
    menu_item_add(m, o.text, 0, kind, o.act == Act::kRule ? nullptr : option_chosen, -1, nullptr, o.help);
  }
  conference.menu = m;
  conference.conf_state = kConfIdle;
}

void conference_reset() {
  conference = Conference{kConfUnbuilt, "", 1, -1, -1};
}

int conference_options() {
  menu_run(conference.menu);
  return conference.conf_state == kConfExit || conference.conf_state == kConfLogOff;
}

void conference_send(const char* text, int message) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    unsigned c = *p;
    // With message set, the bytes a, 0x8A, b go out as "a b"; without it the 0x8A fails the range
    // test below and "ab" is sent.
    if (message && c == 0x8A) c = ' ';
    if (c == '\t' || (c >= 0x20 && c <= 0x7E)) line_put(int(c));
  }
  // Sent even when the text is empty or nothing in it passed the filter.
  line_put('\r');
}

void conference_ask_send(const char* question, const char* command) {
  if (notify_prompt(question) != 0) return;
  // The 16 extra bytes hold the command: "/WHOIS " takes 7, and the answer "Bob" makes "/WHOIS
  // Bob".
  char line[kLineBufferSize + 16];
  snprintf(line, sizeof line, "%s%s", command, words.line);
  conference_send(line, 0);
}
