// reader/views.cpp -- the directory, the message page, the status row and
// the help screen, drawn into the page window the menu opened (rows 0-23:
// the title row, 22 rows of page, the status row).
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "kit/colours.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "reader/reader_state.h"

namespace {

constexpr int kPageRows = 22;
constexpr int kStatusRow = 23;
constexpr int kCols = 80;

// Asked anew at each print, so output goes to whichever window is current at that moment.
int page() { return win_current(); }

uint8_t text_attr() { return kit_colour_sets[1].text; }
uint8_t bar_attr() { return 0x70; }

// Pads or cuts the text to exactly 80 columns, so a shorter line wipes out what the row held
// before.
void row_print(int row, const char* text, uint8_t attr) {
  char line[kCols + 1];
  snprintf(line, sizeof line, "%-80.80s", text);
  win_print_at(page(), row, 0, line, attr);
}

void title_row() {
  char text[kCols + 1];
  const char* what = rd.kind == kForumReader ? "Forum" : "Database";
  snprintf(text, sizeof text, " %s %s", rd.title, what);
  row_print(0, text, bar_attr());
}

// "-*-" counts when it stands alone between blanks, as in "  -*-  "; "-*- more" does not. A line
// that begins with "FORUM>" after its blanks counts whatever follows.
bool is_separator(const ReaderLine* l) {
  const char* t = l->text;
  while (*t == ' ') t++;
  if (strncmp(t, "-*-", 3) == 0) {
    const char* e = t + 3;
    while (*e == ' ') e++;
    if (*e == 0) return true;
  }
  return strncmp(t, "FORUM>", 6) == 0;
}

// A page may not begin with the end of the message before it: a separator
// within its first two lines moves it to the next message.
void page_start_fix() {
  int n = int(rd.lines.size());
  for (int k = 0; k < 2 && rd.pos + k <= n; k++) {
    if (is_separator(rd.lines[size_t(rd.pos + k - 1)]) && rd.pos + k < n) {
      rd.pos += k + 1;
      return;
    }
  }
}

void directory_rows() {
  int n = int(rd.msgs.size());
  for (int r = 0; r < kPageRows; r++) {
    // rd.top and rd.cur count from 1, the vector from 0. Rows past the last message are blanked so
    // that a longer list drawn earlier leaves nothing behind.
    int i = rd.top + r;
    if (i > n) {
      row_print(r + 1, "", text_attr());
      continue;
    }
    row_print(r + 1, rd.msgs[size_t(i - 1)]->dir, i == rd.cur ? bar_attr() : text_attr());
  }
}

}  // namespace

// Null when the index lies outside the list, so callers test the result before using it.
ReaderMsg* reader_current() {
  int i = reader_current_index();
  return i >= 1 && i <= int(rd.msgs.size()) ? rd.msgs[size_t(i - 1)] : nullptr;
}

// The bar's line in the directory, or in the message view the message that reader_draw_page() last
// put on the page.
int reader_current_index() { return rd.view == kViewDirectory ? rd.cur : rd.shown; }

void reader_status(const char* text) { row_print(kStatusRow, text, bar_attr()); }

void reader_status_directory() {
  char text[160];
  // rd.summary stays set while a thread is open; its lines are then messages again, hence the
  // second test. Text beyond 80 columns is cut by row_print().
  snprintf(text, sizeof text, "%s, %s %d of %d.  [Press RETURN to view, ?=HELP, ESC=exit]", rd.title,
           rd.summary && !rd.in_thread ? "Thread" : "Message", rd.cur, int(rd.msgs.size()));
  reader_status(text);
}

void reader_status_message() {
  ReaderMsg* m = reader_current();
  if (!m) return;
  char text[200];
  char mark = m->dir[0];
  if (rd.kind == kForumReader) {
    // Twelve bytes hold the longest 32-bit number, a sign and ten digits, with its end.
    char number[12];
    snprintf(number, sizeof number, "%d", int(m->number));
    if (mark == '-' || mark == '+') {
      snprintf(text, sizeof text, "%s to Msg #%s from %s  %s", "[F9] to Reply", number, m->from,
               mark == '-' ? "[*DELETED*]" : "[*SAVED*]");
    } else {
      snprintf(text, sizeof text, "%s to Msg #%s from %s (Subj:  %s)", "[F9] to Reply", number, m->from, m->subject);
    }
  } else {
    snprintf(text, sizeof text, "%s %s (%s bytes)%s", "[F9] to Download", m->subject, m->size,
             mark == '-' ? " *DELETED*" : mark == '+' ? " *SAVED*" : "");
  }
  reader_status(text);
}

void reader_show_directory(int line) {
  int n = int(rd.msgs.size());
  if (n == 0) return;
  rd.view = kViewDirectory;
  // A line outside the list is brought to its nearest end, so callers may pass one step too far.
  rd.cur = line < 1 ? 1 : line > n ? n : line;
  if (rd.cur < rd.top || rd.top < 1) rd.top = rd.cur;
  if (rd.cur > rd.top + kPageRows - 1) rd.top = rd.cur - kPageRows + 1;
  title_row();
  directory_rows();
  reader_status_directory();
}

void reader_draw_page() {
  int n = int(rd.lines.size());
  if (n == 0) return;
  if (rd.pos < 1) rd.pos = 1;
  if (rd.pos > n) rd.pos = n;
  // Must follow the clamping, since it indexes by rd.pos, and come before the message is looked
  // up, since it may move the page into the next one.
  page_start_fix();
  rd.view = kViewMessage;
  int msg = rd.lines[size_t(rd.pos - 1)]->msg;
  rd.shown = msg;
  // Drawing a page is what marks its message read, however the page was reached.
  reader_mark_read(msg);
  title_row();
  bool ended = false;
  for (int r = 0; r < kPageRows; r++) {
    int i = rd.pos + r;
    if (ended || i > n) {
      row_print(r + 1, "", text_attr());
      continue;
    }
    const ReaderLine* l = rd.lines[size_t(i - 1)];
    row_print(r + 1, l->text, text_attr());
    // The separator itself is still printed; the rows below it are blanked, so that a page shows
    // no part of the next message.
    if (is_separator(l)) ended = true;
  }
  reader_status_message();
}

// `msg` counts from 1 and must lie within the list; it is not checked here.
void reader_show_message(int msg) {
  ReaderMsg* m = rd.msgs[size_t(msg - 1)];
  // Lines count from 1, so 0 means that the message has no text in rd.lines; the screen and the
  // view then stay as they are.
  if (m->first_line == 0) return;
  rd.pos = m->first_line;
  reader_draw_page();
}

void reader_draw() {
  if (rd.view == kViewDirectory) {
    reader_show_directory(rd.cur);
  } else {
    reader_draw_page();
  }
}

void reader_help() {
  bool forum = rd.kind == kForumReader;
  const char* title = forum ? "FORUM READER HELP" : "DATABASE READER HELP";
  // A null entry is a line the database reader lacks; the print loop skips it without using up a
  // row.
  const char* lines[] = {
      "F5 or D     Delete Current Message   F6 or U      UnDelete Message       ",
      "F7          Search (free text)       F8           Exact Case Search      ",
      forum ? "F9 or R     REPLY                    F10          Private REPLY (Email)  "
            : "F9 or R     DOWNLOAD                 F10          Private REPLY (Email)  ",
      "UP          Cursor up one line       DOWN         Cursor down one line   ",
      "HOME        Jump to top of \"Block\" END          Jump to bottom of \"Block\"",
      "^HOME        Jump to top of File     ^PGUP         Same as ^HOME           ",
      "PGUP or B   Scroll up 22 lines       PGDN or N    Scroll down 22 lines   ",
      "ALT-W or W  Write to File            ALT-S or S   Explicitly SAVE Message",
      "ALT-X       Purge Deleted Messages   ALT-Z        Zap ALL BUT Unread Msgs",
      forum ? "ALT-E       Erase EVERYTHING         ALT-F9       REPLY w/QUOTING        "
            : "ALT-E       Erase EVERYTHING         P            Print                  ",
      forum ? "ALT-P or P  Print                    ALT-T or T   Follow Thread          " : nullptr,
      forum ? "ALT-0       Zero Message Counter                                         " : nullptr,
  };
  for (int r = 1; r <= kPageRows; r++) row_print(r, "", text_attr());
  char text[kCols + 1];
  // The 17 letters of the forum title start at column (80 - 17) / 2 = 31, and the underline is
  // made to the same length.
  int col = (kCols - int(strlen(title))) / 2;
  win_print_at(page(), 1, col, title, text_attr());
  memset(text, '=', strlen(title));
  text[strlen(title)] = 0;
  win_print_at(page(), 2, col, text, text_attr());
  // The twelve forum lines take rows 4 to 15, the legend row 17 and the ESCAPE line row 19. That
  // leaves room for three more lines before the status row.
  int row = 4;
  for (const char* l : lines) {
    if (l) win_print_at(page(), row++, 3, l, text_attr());
  }
  row++;
  win_print_at(page(), row++, 3,
               forum ? "* = Unread   + = Saved   - = Marked for Deletion"
                     : "* = Unread   + = Saved   - = Marked for Deletion   > = File Marked for Download",
               text_attr());
  row++;
  win_print_at(page(), row, 3, forum ? "ESCAPE      EXIT Forum      " : "ESCAPE      EXIT Database   ",
               text_attr());
  reader_status(" Press any key to return to the directory");
  // The key is used up here and not acted on. The reader then lands in the directory, even when
  // help was called from a message page.
  kit_get_key();
  reader_show_directory(rd.cur);
}
