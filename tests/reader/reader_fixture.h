// tests/reader/reader_fixture.h -- the shell with the reader installed, a
// SIG "PC Compatibles" and forum files written as the import writes them.
#pragma once
#include <string>
#include <vector>

#include "tests/shell/shell_fixture.h"

// One forum message as the service prints it and the import stores it.
struct Msg {
  int number;
  const char* date;      // "10-DEC-2026"
  const char* topic;
  const char* subject;
  const char* from;
  const char* to;
  const char* body = "Text.";   // lines joined with "\n"
  char state = 0;        // the status slot byte, 0 unread
};

// The forum file: the slot of each message, then its header, subject,
// From line, an empty line, the body and the separator.
std::string forum_text(const std::vector<Msg>& msgs);
// The offset of message i's status slot in forum_text(msgs).
long slot_of(const std::vector<Msg>& msgs, size_t i);

// A catalog as the import writes it: three entries, the last (already
// read) a group of four files.
extern const char* const kCatalog;

class ReaderTest : public ShellTest {
 protected:
  void SetUp() override;
  // The SIG (current, its record loaded) and the shell; the forum file when given.
  void start(const std::vector<Msg>& msgs = {});
  // The message numbers (or the first word) of the directory rows of a screen.
  static std::vector<std::string> directory_column(const std::string& screen);
  static std::string row_of(const std::string& screen, int row);
  // The bytes where two files differ.
  static std::vector<size_t> differences(const std::string& a, const std::string& b);
};
