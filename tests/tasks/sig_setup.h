// tests/tasks/sig_setup.h -- SIGs and queued posts for the forum task tests:
// the SIGs' entries in the settings, their records in SIGS.DAT, forum
// items in the mailbox.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TopicSetup {
  const char* name;
  int16_t read;            // 1 read in forum sessions, 0 left out of the selection
  const char* date = "";   // the newest catalog date seen
  int16_t update = 1;      // takes part in catalog updates
};

struct SigSetup {
  const char* name;
  const char* code;
  uint16_t flags;                  // SigFlags
  std::vector<TopicSetup> topics;
  const char* read_method = "";
  const char* menu_words = "";
};

// The SIG table and the mailbox as the program's start leaves them.
void store_startup();

// SIG i of the list is sigs[i]: SigCount, SigName, SigCode, SigFlags in the
// settings (SigHighMsg 0) and SIGS.DAT written afresh.
void sigs_setup(const std::vector<SigSetup>& sigs);

// A forum message (reply_to 0) or reply queued for SIG `sig` with its text
// file, as the composer leaves it.  Returns the item's number.
int post_queue(int sig, const char* to, const char* subject, const char* topic, int32_t reply_to,
               const std::string& text);

// An upload of `file` to topic `topic` of SIG `sig`, with its description
// ("M%d.mai") and keywords ("M%d.key"), each ended by ^Z as the
// composer's upload mode leaves them.  Returns the item's number.
int upload_queue(int sig, const char* file, const char* title, const char* topic, const std::string& description,
                 const std::string& keywords);

// A download request for the entry `title` of topic `topic`, stored as
// `file`; `mask` the part mask of a file group ("" the whole entry).
int download_queue(int sig, const char* title, const char* topic, const char* file, const char* mask);

// The answer, as JSON, of the test's own "state.py" in the current
// directory to a question about the service's state directory.
std::string service_state(const std::string& state_dir, const std::string& question);

// The state of item `number` in EMAIL.DAT.
int item_state(int number);
