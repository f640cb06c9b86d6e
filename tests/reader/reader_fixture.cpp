/*
 * Builds forum files and a catalog as text, sets up the shell with a reader over them, and picks
 * apart screens and files for the checks. The same text builder writes the forum file and computes
 * slot offsets, so the two agree as long as both get the same messages.
 */
#include "tests/reader/reader_fixture.h"

#include <cstdio>

#include "core/settings.h"
#include "reader/reader.h"
#include "shell/reader_items.h"
#include "store/sigs.h"

namespace {

std::string message_text(const Msg& m) {
  // A header longer than 399 characters would be cut here without notice, losing its line ends.
  char head[400];
  snprintf(head, sizeof head, "%d %s %s 10:00\r\n%s\r\nFrom: %s  To: %s\r\n\r\n", m.number, m.date, m.topic, m.subject,
           m.from, m.to);
  std::string out = head;
  std::string body = m.body;
  size_t at = 0;
  // With `<=` an empty body still gives one empty line, and a body ending in a newline gives an
  // extra one at its end.
  while (at <= body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    out += body.substr(at, end - at) + "\r\n";
    at = end + 1;
  }
  return out + "-*-\r\n";
}

}  // namespace

const char* const kCatalog =
    "\r\nTopic: SOF\r\nName: EDITOR.ZIP  A small editor\r\nType: Binary\r\nDate: 5-DEC-2026 10:15  by ALICE\r\n"
    "Size: 12345\r\nAn editor for everyone.\r\n-*-\r\n"
    "\r\nTopic: HAR\r\nName: DRIVER.ZIP  Disk driver\r\nType: Binary\r\nDate: 3-DEC-2026 08:00  by BOB\r\n"
    "Size: 200\r\nA driver.\r\n-*-\r\n"
    "\002\nTopic: GAM\r\nName: PACK.ZIP  Game pack\r\nType: Binary\r\nDate: 1-DEC-2026 09:00  by ALICE\r\n"
    "Contents:\r\n1 CHESS.ZIP\r\n2 GO.ZIP\r\n3 CHECKERS.ZIP\r\n4 POKER.ZIP\r\nGames.\r\n-*-\r\n";

std::string forum_text(const std::vector<Msg>& msgs) {
  std::string out;
  for (const Msg& m : msgs) {
    out += m.state ? std::string(1, m.state) + "\n" : std::string("\r\n");
    out += message_text(m);
  }
  return out + "\r\n";
}

long slot_of(const std::vector<Msg>& msgs, size_t i) {
  std::vector<Msg> before(msgs.begin(), msgs.begin() + long(i));
  // The text of the first i messages ends in an empty two-byte slot, which is where message i's
  // own slot starts. For i = 0 the text is 2 bytes long, so the offset is 0.
  return long(forum_text(before).size()) - 2;
}

void ReaderTest::SetUp() {
  ShellTest::SetUp();
  forum_reader_reset();
  reader_install(reader_run);
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
}

void ReaderTest::start(const std::vector<Msg>& msgs) {
  install_sig("PC Compatibles", {"General", "Hardware", "Software"});
  start_shell();
  current_sig = 0;
  sig_record_load();
  if (!msgs.empty()) {
    write_file("PC.FRM", forum_text(msgs));
    int unread = 0;
    for (const Msg& m : msgs) unread += m.state == 0;
    cfg->SigNewCount[0] = int16_t(unread);
    cfg->SigHighMsg[0] = 1;
  }
}

std::string ReaderTest::row_of(const std::string& screen, int row) {
  size_t at = 0;
  // A row past the last newline makes find return npos, and adding 1 wraps to 0, so counting
  // starts again at the top.
  for (int r = 0; r < row; r++) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

std::vector<std::string> ReaderTest::directory_column(const std::string& screen) {
  std::vector<std::string> out;
  for (int r = 1; r <= 22; r++) {
    std::string row = row_of(screen, r);
    // Column 0 holds the mark, so text is looked for from column 2, and blank rows are left out.
    if (row.size() < 3 || row.find_first_not_of(' ', 2) == std::string::npos) continue;
    size_t start = row.find_first_not_of(' ', 2);
    out.push_back(row.substr(start, row.find(' ', start) - start));
  }
  return out;
}

std::vector<size_t> ReaderTest::differences(const std::string& a, const std::string& b) {
  std::vector<size_t> out;
  // Positions past the end of the shorter text count as differences, so a changed length shows up
  // too.
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
  }
  return out;
}
