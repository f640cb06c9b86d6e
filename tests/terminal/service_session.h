// tests/terminal/service_session.h -- a whole session by hand against the
// test service through the modem emulator, with a scripted user at the
// keyboard.  The user types each step's keys once the text it waits for
// has come: on the session screen, on the emulator's screen while VT100 is
// on, or in the conference's conversation.
#pragma once
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/service.h"

struct Step {
  const char* wait_for;
  const char* keys;
};

// What the user saw: the session text, the status messages, and for each
// step the beeps so far and the screen when it was typed.
struct UserSeen {
  std::string transcript;
  std::vector<std::string> statuses;
  std::vector<int> beeps;
  std::vector<std::string> screens;
};

std::string screen_text();   // the whole screen as text

class ServiceSession : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One session of this kind (1 real-time, 2 conference), staying on line;
  // every step must have been typed.
  void run(const std::vector<Step>& steps, int kind = 1);
  static const UserSeen& seen();

  std::string state_, ws_;
  Service service_;
};
