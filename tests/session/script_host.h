// tests/session/script_host.h -- a scripted host on the session's line.
//
// The host has text ready to send (`say`) and answers what the program
// types: a rule fires once when the bytes sent so far end with its trigger.
// Time runs on the manual clock, so silences pass at once.
#pragma once
#include <string>
#include <vector>

#include "tests/support/scratch.h"

struct ScriptHost {
  std::string rx;          // bytes the host still has to send
  size_t rx_pos = 0;
  std::string sent;        // every byte the program sent
  int carrier = 1;
  int hangups = 0;
  struct Rule {
    std::string when, reply;
    bool fired;
  };
  std::vector<Rule> rules;

  void say(const std::string& text) { rx += text; }
  void on(const std::string& when, const std::string& reply) { rules.push_back({when, reply, false}); }
};

extern ScriptHost* host;

// A scratch directory with the settings file, the manual clock, headless
// keys, every session module reset and the scripted host on the line.
class SessionFixture : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptHost script;
  std::string session_text();    // everything shown on the session screen
};
