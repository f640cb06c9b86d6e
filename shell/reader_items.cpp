// shell/reader_items.cpp -- the SIG menu's reader entries.
#include "shell/reader_items.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/sig_menu.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/forums.h"
#include "store/sigs.h"

char reader_search_text[80];

namespace {

ReaderEntry reader_entry = nullptr;

enum Kind { kForum, kCatalog };

// The modes the reader is opened with (see reader/reader.h).
enum : int {
  kModeRead = 0, kModeNewFiles = 1, kModeFileTopic = 5, kModeTopic = 4, kModeDate = 6, kModeFileDate = 7,
  kModeKeyword = 8, kModeFileKeyword = 9, kModeTo = 10, kModeSubject = 11, kModeFrom = 12,
  kModeAuthor = 13, kModeMine = 14, kModeThreads = 15, kModeReverse = 16, kModeScanForum = 100,
  kModeBrowse = 101,
};

// The file of the current SIG; 0 when it is there.  Otherwise a bell and
// the message, held.
int file_check(Kind kind, bool search, char* file, size_t size) {
  sig_file_name(current_sig, kind == kForum ? "FRM" : "DBS", file, size);
  if (file[0] && dos_exists(file)) return 0;
  kit_beep();
  char text[96];
  const char* name = current_sig_name();
  if (kind == kForum) {
    snprintf(text, sizeof text, search ? " No messages on file from the %s SIG Forum!" : " No messages on file from %s Forum!",
             name);
  } else {
    snprintf(text, sizeof text,
             search ? " No files are cataloged from the %s SIG Database!" : " No files are cataloged in %s Database!",
             name);
  }
  status_show(text);
  status_hold();
  return 1;
}

// The reader over a full-screen page window, the status line hidden.
int reader_open(const char* file, int mode, long start) {
  status_line_hide();
  int w = win_open(0, 0, 23, 79, "", kWinShown, 25, 80, 1, ' ');
  if (w < 0) kit_fatal("Unable to open p-msg_win.  Aborting");
  if (reader_entry) reader_entry(file, current_sig_name(), mode, start);
  win_close(w);
  status_line_show();
  if (cfg->SigNewCount[current_sig] < 0) {
    cfg->SigNewCount[current_sig] = 0;
    settings_dirty = 1;
  }
  main_window_redraw();
  return 0;
}

int run(Kind kind, int mode, long start) {
  char file[40];
  if (file_check(kind, false, file, sizeof file) != 0) return 0;
  return reader_open(file, mode, start);
}

void set_search_text(const char* text, bool upper) {
  snprintf(reader_search_text, sizeof reader_search_text, "%.79s", text);
  if (upper) {
    for (char* p = reader_search_text; *p; p++) *p = char(toupper((unsigned char)*p));
  }
}

// The words typed at the prompt, rejoined with single blanks (or the
// first of them); 1 when nothing was typed or the prompt was left.
int ask_words(const char* prompt, bool first_only) {
  if (prompt_line(prompt) != 0) return 1;
  char copy[kLineBufferSize];
  snprintf(copy, sizeof copy, "%s", words.line);
  words_split(copy);
  if (words.count == 0) return 1;
  if (first_only) {
    set_search_text(word(0), true);
  } else {
    words_rejoin();
    set_search_text(words.line, true);
  }
  return 0;
}

int ask_topic() {
  if (topic_pick(kTopicReader) < 0) return 1;
  set_search_text(words.line, false);
  return reader_search_text[0] ? 0 : 1;
}

int ask_date() {
  if (prompt_date("Search since what DATE:", 0) != 0) return 1;
  char date[20];
  if (search_date_convert(words.line, date, sizeof date) != 0) {
    kit_beep();
    return 1;
  }
  set_search_text(date, false);
  return 0;
}

struct SearchItem {
  int mode;
  int (*ask)();
};

int ask_keyword() { return ask_words("Search for what KEYWORD:", false); }
int ask_subject() { return ask_words("Enter the Subject or THREAD:", false); }
int ask_to() { return ask_words("Search TO what username:", true); }
int ask_from() { return ask_words("Search FROM what username:", true); }
int ask_author() { return ask_words("Search from what AUTHOR:", true); }

// The submenus' items in their order.
constexpr SearchItem kForumSearches[] = {
    {kModeKeyword, ask_keyword}, {kModeTopic, ask_topic}, {kModeDate, ask_date},
    {kModeTo, ask_to},           {kModeFrom, ask_from},   {kModeSubject, ask_subject},
};
constexpr SearchItem kCatalogSearches[] = {
    {kModeFileKeyword, ask_keyword}, {kModeFileTopic, ask_topic}, {kModeFileDate, ask_date}, {kModeAuthor, ask_author}};

int search(Kind kind, const SearchItem* items, int count, int item) {
  if (item < 0 || item >= count) {
    status_show("Function not yet installed.");
    return 0;
  }
  char file[40];
  if (file_check(kind, true, file, sizeof file) != 0) return 0;
  if (items[item].ask() != 0) return 0;
  return reader_open(file, items[item].mode, 0);
}

}  // namespace

void reader_install(ReaderEntry entry) { reader_entry = entry; }

int search_date_convert(const char* typed, char* out, size_t size) {
  char date[20];
  if (topic_date_from_typed(typed, date) != 0) return 1;
  snprintf(out, size, "%s", date);
  return 0;
}

int read_marker_action(int) { return run(kForum, kModeRead, cfg->SigDiskPtr[current_sig]); }

int my_new_messages_action(int) {
  set_search_text(cfg->Username, true);
  return run(kForum, kModeMine, 0);
}

int scan_forum_action(int) { return run(kForum, kModeScanForum, 0); }
int reverse_scan_action(int) { return run(kForum, kModeReverse, 0); }
int thread_summary_action(int) { return run(kForum, kModeThreads, 0); }
int browse_database_action(int) { return run(kCatalog, kModeBrowse, 0); }
int new_files_action(int) { return run(kCatalog, kModeNewFiles, 1); }

int forum_search_action(int item) { return search(kForum, kForumSearches, 6, item); }
int database_search_action(int item) { return search(kCatalog, kCatalogSearches, 4, item); }

// Asks for a message number; it becomes the SIG's high marker and the
// forum is read from the first message numbered at least that.
int jump_action(int) {
  char file[40];
  if (file_check(kForum, false, file, sizeof file) != 0) return 0;
  long n;
  if (ask_message_number("Message Number:", 12, cfg->SigHighMsg[current_sig], &n) != 0) return 0;
  if (n <= 0) {
    kit_beep();
    return 0;
  }
  cfg->SigHighMsg[current_sig] = int32_t(n);
  settings_dirty = 1;
  return reader_open(file, kModeRead, 1);
}
