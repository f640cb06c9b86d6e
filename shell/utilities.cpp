// shell/utilities.cpp
#include "shell/utilities.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "core/words.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/presenter.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/status.h"
#include "shell/text_viewer.h"
#include "session/driver.h"
#include "store/import.h"
#include "terminal/online.h"

namespace {

constexpr const char* kSessionLog = "session.log";
constexpr const char* kSessionFile = "session.tmp";
constexpr const char* kShellHint = "***  Type EXIT to resume ***";
constexpr int kPieceSize = 90;
constexpr int kMaxReads = 61000;

// A session file in the message window.
int view_in_window(const char* name) {
  int w = win_open(0, 0, 23, 79, "", kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open msg_win.  Aborting");
  win_select(w);
  text_view(name);
  win_close(w);
  return 0;
}

// The search text of a month: a number as typed, else the name's first
// three letters; upper case.
void search_text(const char* month, char out[kLineBufferSize]) {
  if (atoi(month) >= 1) {
    snprintf(out, kLineBufferSize, "%s", month);
  } else {
    snprintf(out, kLineBufferSize, "%-3.3s", month);
  }
  for (char* p = out; *p; p++) *p = char(toupper(static_cast<unsigned char>(*p)));
}

// The blank-separated words of a line, however long it is.
std::vector<std::string> line_words(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = line.find_first_of(" \t", at);
    out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return out;
}

}  // namespace

void command_processor_run(const char* note) {
  presenter_suspend(note);
  dos_run_shell();
  presenter_resume();
}

int dos_shell_action(int) {
  int w = win_open(0, 0, 23, 79, "", kWinShown, 24, 79, 0, ' ');
  if (w < 0) kit_fatal("Unable to open online_win.  Aborting");
  main_window_hide();
  status_line_hide();
  win_clear(w);
  win_print_at(w, 23, 0, kShellHint, -1);
  win_cursor_set(w, 23, int(strlen(kShellHint)));
  char note[64];
  snprintf(note, sizeof note, "\n%s\n\n", kShellHint);
  command_processor_run(note);
  win_close(w);
  main_window_show();
  return 0;
}

int modem_window_action(int) {
  main_window_hide();
  status_line_hide();
  online_window_open();
  app.session_kind = 1;
  modem_window();
  app.session_kind = 0;
  online_window_close();
  main_window_show();
  if (cfg->AutoPrint == 1) print_session_log();
  return 0;
}

int view_session_action(int) { return view_in_window(kSessionFile); }
int view_log_action(int) { return view_in_window(kSessionLog); }

int monthly_usage(const char* month, int* sessions, int* minutes) {
  *sessions = *minutes = 0;
  FILE* f = dos_fopen(kSessionLog, "rb");
  if (!f) return 1;
  char search[kLineBufferSize];
  search_text(month, search);
  char piece[kPieceSize];
  std::string line;
  for (int reads = 0; reads < kMaxReads && fgets(piece, sizeof piece, f); reads++) {
    line += piece;
    if (!strchr(piece, '\n') && !feof(f)) continue;   // a long line: its next piece
    line.erase(line.find_last_not_of("\r\n") + 1);
    if (line.empty() || line[0] == 26) break;
    std::vector<std::string> w = line_words(line);
    line.clear();
    if (w.size() >= 4 && w[3].find(search) != std::string::npos) {
      ++*sessions;
      *minutes += atoi(w[w.size() - 2].c_str());
    } else if (*sessions > 0) {
      break;
    }
  }
  fclose(f);
  return 0;
}

int monthly_usage_action(int) {
  if (!dos_exists(kSessionLog)) {
    kit_beep();
    return 0;
  }
  if (prompt_line("Calculate for what MONTH:") != 0) return 0;
  char month[kLineBufferSize];
  snprintf(month, sizeof month, "%s", words.line);
  status_show(" Working...");
  int sessions = 0, minutes = 0;
  monthly_usage(month, &sessions, &minutes);
  char search[kLineBufferSize];
  search_text(month, search);
  char result[2 * kLineBufferSize];
  if (minutes != 0) {
    snprintf(result, sizeof result, " Total for %s: %d minutes (%d sessions)", search, minutes, sessions);
  } else {
    kit_beep();
    snprintf(result, sizeof result, " Nothing found for %s", month);
  }
  status_show_hold(result);
  return 0;
}
