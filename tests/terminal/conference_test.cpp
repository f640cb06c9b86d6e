// tests/terminal/conference_test.cpp -- conference sessions against the test
// service: a group joined, a message, a private message and a page (the
// service's records show each), the scripted participants in the
// conversation window, F7 out and the echo back on; every item of the
// options menu and the command keys, and its Log Off; the way in from the
// online options and to a SIG's conference; a carrier lost in the middle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "shell/dialogs.h"
#include "store/mailbox.h"
#include "terminal/conference.h"
#include "terminal/conversation.h"
#include "tests/terminal/scripted_user.h"

namespace {

// Alice is in the lobby; Bobby joins when lunch is mentioned; Alice answers
// a private message and Bobby pages back when paged.
constexpr const char* kPeople = R"({
  "groups": [{"number": 1, "name": "Lobby"}],
  "people": [{"id": "ALICE", "nick": "Alice", "group": 1, "profile": "Chess"},
             {"id": "BOB", "nick": "Bobby"}],
  "script": [{"on": "join", "group": 1, "who": "ALICE", "say": "Hi John, welcome"},
             {"on": "said", "text": "lunch", "who": "BOB", "join": true, "say": "Count me in"},
             {"on": "sent", "to": "ALICE", "who": "ALICE", "send": "Got your note"},
             {"on": "paged", "to": "BOB", "who": "BOB", "page": true}]
})";

class ConferenceSession : public ServiceSession {
 protected:
  void SetUp() override {
    ServiceSession::SetUp();
    write_file(state_ + "/conference.json", kPeople);
    NotifyOps ops{};   // the name questions are typed, as in the shell
    ops.prompt = prompt_line;
    notify_install(&ops);
  }

  // The records of one kind in the service's conference.jsonl, as
  // "field=value" of the named field.
  std::vector<std::string> records(const char* kind, const char* field) {
    std::vector<std::string> out;
    std::ifstream in(state_ + "/conference.jsonl");
    std::string want = std::string("\"kind\": \"") + kind + "\"", key = std::string("\"") + field + "\": ";
    for (std::string line; std::getline(in, line);) {
      if (line.find(want) == std::string::npos) continue;
      size_t at = line.find(key);
      if (at == std::string::npos) continue;
      at += key.size();
      size_t end = line[at] == '"' ? line.find('"', at + 1) + 1 : line.find_first_of(",}", at);
      out.push_back(line.substr(at, end - at));
    }
    return out;
  }

  std::string host_log() { return read_file(state_ + "/log.txt"); }
};

void expect_golden(const std::string& screen, const char* name) {
  std::string path = std::string(ORVIK_TERMINAL_GOLDEN) + "/" + name + ".txt";
  const char* update = getenv("ORVIK_UPDATE_GOLDEN");
  if (update && update[0] == '1') {
    std::ofstream(path, std::ios::binary) << screen;
    return;
  }
  EXPECT_EQ(screen, read_file(path)) << "screen differs from " << path;
}

TEST_F(ConferenceSession, JoinTalkSendPageAndLeave) {
  const std::vector<Step> steps = {
      {"Group 1 (Lobby):", "<F5>1<Enter>"},
      {"Hi John, welcome", "Anyone for lunch?<Enter>"},
      {"Count me in", "<F3>Alice<Enter>See you at noon<Enter>"},
      {"Got your note", "<F2>Bobby<Enter>"},
      {"paging you from group 1 (Lobby).\nCONFERENCE> ", "<F7>"},   // and the prompt after it
      {"Leaving the conference.", "<Esc>4"},
  };
  run(steps, 2);

  EXPECT_EQ(records("join", "group"), std::vector<std::string>{"1"});
  EXPECT_EQ(records("say", "text"), std::vector<std::string>{"\"Anyone for lunch?\""});
  EXPECT_EQ(records("send", "text"), std::vector<std::string>{"\"See you at noon\""});
  EXPECT_EQ(records("send", "to"), std::vector<std::string>{"\"ALICE\""});
  EXPECT_EQ(records("page", "to"), std::vector<std::string>{"\"BOB\""});
  // The echo went off on the way in and on again after the ^Z out.
  std::string log = host_log();
  size_t noec = log.find("<- /NOEC<CR>"), out = log.find("<- <^Z>"), echo = log.find("<- /ECHO<CR>");
  ASSERT_NE(noec, std::string::npos) << log;
  ASSERT_NE(out, std::string::npos) << log;
  ASSERT_NE(echo, std::string::npos) << log;
  EXPECT_LT(noec, out);
  EXPECT_LT(out, echo);
  EXPECT_NE(log.find("<- /WID 75<CR>"), std::string::npos);
  // What the participants said, as the conversation window showed it.
  expect_golden(user.screens[4], "conference");
  // The conversation is in the session capture; the session logged off.
  std::string captured = read_file("SESSION.TMP");
  EXPECT_NE(captured.find("(Alice) Hi John, welcome\r\n"), std::string::npos);
  EXPECT_NE(read_file("session.log").find("Session Time:"), std::string::npos);
}

TEST_F(ConferenceSession, OptionsMenuAndCommandKeys) {
  write_file("NOTE.TXT", "first typed line\r\nsecond typed line\r\n");
  setenv("COMSPEC", "/bin/true", 1);
  const std::vector<Step> steps = {
      {"Group 1 (Lobby):",
       "<F10>A<F10>I<F10>P<Enter><F10>P<Enter><F10>RAlice<Enter><F10>Walice<Enter>"
       "<F5>1<Enter><F10>C<F10>O<F10>GParlour<Enter><F10>M<F10>S<F10>T<F10>H"},
      {"Conference commands:",
       "<F9>who<Enter><F9>/WHO A<Enter><F6>Johnny<Enter>"
       "<F4>ABCDEFGHIJKLMNOPQRSTUVWXYZ<Enter>one<Enter><F4>two<Enter><F10>UNOTE.TXT<Enter>"},
      {"(Johnny) second typed line", "<Ctrl-C>x<Esc><F10>E"},
      {"Leaving the conference.", "<Esc>4"},
  };
  run(steps, 2);
  unsetenv("COMSPEC");

  const std::vector<std::string> want = {
      "\"/NOEC\"", "\"/WID 75\"", "\"/WHO\"",  "\"/WHO A\"", "\"/WHO I\"", "\"/WHO P\"", "\"/WHO N\"", "\"/RNAME Alice\"",
      "\"/WHOIS alice\"", "\"/JOIN 1\"", "\"/GPRIV\"", "\"/NOGPRIV\"", "\"/GNAME Parlour\"", "\"/MAIL\"",
      "\"/HELP\"", "\"/who\"", "\"/WHO A\"", "\"/NAME Johnny\"",
      "\"/SEND ABCDEFGHIJKLMNOPQRST one\"", "\"/SEND ABCDEFGHIJKLMNOPQRST two\"",
  };
  EXPECT_EQ(records("command", "text"), want);
  EXPECT_EQ(records("say", "text"), (std::vector<std::string>{"\"first typed line\"", "\"second typed line\""}));
  EXPECT_EQ(conference.bell_on, 0);   // TOGGLE Bell
  // ^C went to the host, and the message dropped with Esc did not.
  std::string log = host_log();
  EXPECT_NE(log.find("<- <^C>"), std::string::npos) << log;
  EXPECT_EQ(log.find("<- x"), std::string::npos) << log;
  EXPECT_LT(log.find("<- <^Z>"), log.find("<- /ECHO<CR>"));
}

TEST_F(ConferenceSession, LogOffFromTheOptionsMenu) {
  const std::vector<Step> steps = {
      {"Group 1 (Lobby):", "<F10>UMISSING.TXT<Enter>"},
      {"Can not open text file MISSING.TXT", "<F10>L"},   // the session ends by itself
  };
  int beeps = kit_beep_count();
  run(steps, 2);
  EXPECT_EQ(kit_beep_count() - beeps, 1);   // the file that would not open
  std::string log = host_log();
  EXPECT_LT(log.find("<- <^Z>"), log.find("<- Bye<CR>"));
  EXPECT_EQ(log.find("/ECHO"), std::string::npos);
  EXPECT_NE(read_file("session.log").find("Session Time:"), std::string::npos);
}

TEST_F(ConferenceSession, FromTheOnlineOptionsOfARealTimeSession) {
  const std::vector<Step> steps = {
      {"MAIN>", "<Esc>5"},
      {"Group 1 (Lobby):", "<F7>"},
      {"Leaving the conference.", "WORK<Enter>"},   // the session goes on by hand
      {"WS>", "<Esc>4"},
  };
  run(steps, 1);
  EXPECT_EQ(records("enter", "area"), std::vector<std::string>{"\"MAIN\""});
  EXPECT_NE(host_log().find("<- WORK<CR>"), std::string::npos);
}

TEST_F(ConferenceSession, ASigsConferenceArea) {
  ASSERT_EQ(system(("mkdir -p " + state_ + "/sigs").c_str()), 0);
  write_file(state_ + "/sigs/PC.json", R"({"code": "COM", "name": "PC Compatibles"})");
  write_file(state_ + "/conference.json", R"({
    "groups": [{"number": 1, "name": "Lobby"}, {"number": 3, "name": "PC Talk", "area": "PC"}],
    "people": [{"id": "ALICE", "nick": "Alice", "group": 1}, {"id": "BOB", "nick": "Bobby", "group": 3}]})");
  cfg->SigCount = 1;
  snprintf(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles");
  snprintf(cfg->SigCode[0], sizeof cfg->SigCode[0], "COM");
  cfg->SigFlags[0] = kSigOn;
  app.conference_area = 1;   // the SIG Conference Area of SIG 0
  const std::vector<Step> steps = {
      {"Group 3 (PC Talk):", "<F7>"},
      {"Leaving the conference.", "<Esc>4"},
  };
  run(steps, 2);
  EXPECT_NE(host_log().find("<- COM PC CONF<CR>"), std::string::npos);
  EXPECT_EQ(records("enter", "area"), std::vector<std::string>{"\"PC\""});
  EXPECT_EQ(user.screens[0].find("Alice"), std::string::npos);   // the main area's people are elsewhere
  EXPECT_EQ(app.conference_area, 0);
}

TEST_F(ConferenceSession, AFloodingHostLosesOldTextNeverTheProgram) {
  std::string flood(40000, 'x');
  write_file(state_ + "/conference.json", std::string(R"({
    "groups": [{"number": 1, "name": "Lobby"}],
    "people": [{"id": "ALICE", "nick": "Alice", "group": 1}],
    "script": [{"on": "join", "who": "ALICE", "say": ")") + flood + R"("},
               {"on": "join", "who": "ALICE", "say": "after the flood"}]})");
  const std::vector<Step> steps = {
      {"Group 1 (Lobby):", "<F5>1<Enter>"},
      {"after the flood", "<F7>"},
      {"Leaving the conference.", "<Esc>4"},
  };
  run(steps, 2);
  // The line longer than the window holds lost its oldest bytes as it came
  // and went as one of the oldest lines at its end; what came after shows.
  EXPECT_NE(user.screens[1].find("(Alice) after the flood"), std::string::npos);
  // The whole flood is in the session capture all the same.
  EXPECT_NE(read_file("SESSION.TMP").find("(Alice) " + flood + "\r\n"), std::string::npos);
}

TEST_F(ConferenceSession, LostCarrierEndsTheSessionCleanly) {
  write_file(state_ + "/config.json", R"({"faults": {"drop_at": "said"}})");
  mailbox_startup();
  mail_new_outgoing("ALICE", "Queued before", "", "PENDING", kOriginMail);
  const std::vector<Step> steps = {
      {"Group 1 (Lobby):", "<F5>1<Enter>"},
      {"Hi John, welcome", "Anyone for lunch?<Enter>"},
  };
  run(steps, 2);

  EXPECT_EQ(records("say", "text"), std::vector<std::string>{"\"Anyone for lunch?\""});
  EXPECT_FALSE(file_exists("session.log"));   // the logoff was never reached
  EXPECT_NE(read_file("SESSION.TMP").find("You are now in group 1 (Lobby)."), std::string::npos);
  EXPECT_EQ(app.session_kind, 0);
  mail_count_pending(0);
  EXPECT_EQ(mail_counts.pending_mail, 1);     // the queued mail is still queued
  EXPECT_EQ(host_log().find("/ECHO"), std::string::npos);
}

}  // namespace
