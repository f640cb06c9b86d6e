// tests/terminal/scripted_user.h -- a real-time session against the test
// service through the modem emulator, with a scripted user at the keyboard.
//
// The user types each step once the text it waits for has come: on the
// session screen, in the conference's conversation, or on the screen itself
// (a step that says so, and every step while VT100 is on).  It looks
// whenever the session looks at the line, and while a window waits for keys
// that have run out.
#pragma once
#include <string>
#include <vector>

#include "session/line.h"
#include "tests/support/scratch.h"
#include "tests/support/service.h"

struct Step {
  const char* wait_for;
  const char* keys;
  bool screen = false;          // wait_for is looked for on the screen
  const char* row = nullptr;    // first the keys up to the row showing this text
};

// What the user saw: the session text, the status line's messages, and at
// each step typed the beeps so far and the screen.
struct ScriptedUser {
  const std::vector<Step>* steps;
  size_t next;
  std::string transcript;
  size_t searched;
  std::vector<std::string> statuses;
  std::vector<int> beeps;
  std::vector<std::string> screens;
  size_t conversation;      // how far the conversation's text was read
  std::string talk;         // the conversation as last seen
  std::string talk_start;   // and how it began
  HostLine line;
  const HostLine* real;
};
extern ScriptedUser user;

std::string screen_text();   // the screen's dump: its rows, then their colours

// JSMITH ("Pw4Test") at the service, a workspace, the session hooks of the
// online window; run() takes a session of `kind` (1 real-time, 2
// conference) through the steps, staying on line.
class ServiceSession : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  void run(const std::vector<Step>& steps, int kind = 1);

  std::string state_, ws_;
  Service service_;
};
