// shell/mail_scan.cpp -- the scan lists: one line per item in MESSAGES.TMP
// and in the scan window, then a list to pick items from.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/mail_desk.h"
#include "shell/mail_view.h"
#include "shell/mainwin.h"
#include "shell/status.h"
#include "store/fields.h"
#include "store/mailbox.h"

namespace {

constexpr const char* kScanFile = "MESSAGES.TMP";
constexpr const char* kHeading = " Item Date   From         To           Status   Subject ";
constexpr long kLargest = 31000;
constexpr int kKeyCtrlHome = 256 + 0x77, kKeyCtrlEnd = 256 + 0x75;
constexpr int kBar = 0x70;

struct ScanState {
  FILE* file = nullptr;
  int window = -1;
  int rows = 0;
  std::string text;    // the list as the editor holds it, '\n' between lines
  int editor = -1;
};

ScanState ss;

int notice_attr() { return kit_colours.white + kit_colours.bright + kit_colours.blink; }

void notice(int w, const char* text) {
  print_centred(w, 10, 74, text, notice_attr());
  kit_get_key();
  win_clear(w);
}

// One item's line of the list.
void scan_row(const mail_record& r) {
  char number[8], status[20];
  snprintf(number, sizeof number, "%d", r.number);
  const char* date = r.date;
  const char* from = r.from_id;
  const char* to = r.to_id;
  if (r.kind == kKindDownload || r.kind == kKindUpload) {
    const char* state = field_begins(r.status, "FAILED") ? "FAILED " : r.done_number > 0 ? "DONE   " : "PENDING";
    snprintf(status, sizeof status, "%s", state);
    if (r.kind == kKindDownload) {
      date = "      ";
      from = "Database";
      to = cfg->Username;
    } else {
      from = cfg->Username;
      to = "Database";
    }
  } else if (r.kind == kKindForum) {
    snprintf(status, sizeof status, "PENDING");
  } else {
    snprintf(status, sizeof status, "%s", r.status);
    for (char* p = status; *p; p++) *p = char(toupper((unsigned char)*p));
  }
  char line[96];
  snprintf(line, sizeof line, "%5.5s %6.6s %-12.12s %-12.12s %-7.7s  %-26.26s", number, date, from, to, status,
           r.subject);
  if (ss.rows > 0) {
    fputs("\r\n", ss.file);
    ss.text += '\n';
  }
  fputs(line, ss.file);
  ss.text += line;
  win_print_at(ss.window, ss.rows, 0, line, -1);
  ss.rows++;
}

// The list line under the cursor: its first five characters as a number.
int line_number(int ed) {
  char row[kMaxVirtualCols + 1];
  editor_row(ed, editor_line(ed) - 1, row, sizeof row);
  row[5] = 0;
  return atoi(row);
}

// The offset of a line of the list.
size_t line_offset(int line) {
  size_t at = 0;
  for (int i = 0; i < line; i++) {
    size_t nl = ss.text.find('\n', at);
    if (nl == std::string::npos) return at;
    at = nl + 1;
  }
  return at;
}

// Removes line `line` from the list; false when none is left.
bool remove_line(int ed, int line) {
  size_t at = line_offset(line);
  size_t nl = ss.text.find('\n', at);
  if (nl == std::string::npos) {
    ss.text.erase(at > 0 ? at - 1 : 0);
  } else {
    ss.text.erase(at, nl - at + 1);
  }
  if (ss.text.empty()) return false;
  editor_load(ed, ss.text.data(), ss.text.size());
  int last = editor_rows(ed) - 1;
  editor_set_position(ed, line_offset(line > last ? last : line));
  return true;
}

// The item found by number is deleted, and its line.  False: no line left.
bool delete_item(int ed, int n) {
  char text[40];
  snprintf(text, sizeof text, "Deleting Msg #%d", n);
  status_show(text);
  bool keep = true;
  if (mail_find_number(n) == 0) {
    bool unread = strcmp(mailbox.rec.status, "UNREAD") == 0;
    mail_delete();
    if (unread && mailbox.unread_count > 0) mailbox.unread_count--;
    keep = remove_line(ed, editor_line(ed) - 1);
  }
  status_show("");
  return keep;
}

// Enter on a line: the item and those F1/F2 reach, then the highlight on
// the last one shown.  False when the list is left (no line after a delete).
bool open_item(int ed, int n) {
  if (mail_find_number(n) != 0) return true;
  bool received = strcmp(mailbox.rec.status, "READ") == 0 || strcmp(mailbox.rec.status, "UNREAD") == 0;
  if (strcmp(mailbox.rec.status, "UNREAD") == 0) mail_mark_read();
  mailbox.text_loaded = 0;
  if (received && mailbox.rec.kind >= 0) mail_text_load();
  int msg = message_window_open();
  if (msg < 0) return true;
  viewer.steps = 0;
  viewer.delete_requested = 0;
  show_items();
  win_close(msg);
  int line = editor_line(ed) - 1 + viewer.steps;
  int last = editor_rows(ed) - 1;
  editor_set_position(ed, line_offset(line < 0 ? 0 : line > last ? last : line));
  if (viewer.delete_requested) {
    char text[40];
    snprintf(text, sizeof text, "Deleting Msg #%d", mailbox.rec.number);
    status_show(text);
    mail_delete();
    status_show("");
    return remove_line(ed, editor_line(ed) - 1);
  }
  return true;
}

int list_key(int ed, int key) {
  switch (key) {
    case kKeyHome:
      return editor_column(ed) == 1 ? kKeyCtrlHome : key;
    case kKeyEnd: {
      char row[kMaxVirtualCols + 1];
      size_t n = editor_row(ed, editor_line(ed) - 1, row, sizeof row);
      return editor_column(ed) == int(n) + 1 ? kKeyCtrlEnd : key;
    }
    case 'D':
    case 'd': {
      int n = line_number(ed);
      if (n <= 0) {
        kit_beep();
        if (editor_line(ed) == 1) return kEditorLeave;
        return kKeyUp;
      }
      return delete_item(ed, n) ? 0 : kEditorLeave;
    }
    case kKeyEnter: {
      int n = line_number(ed);
      if (n <= 0) {
        kit_beep();
        return 0;
      }
      return open_item(ed, n) ? 0 : kEditorLeave;
    }
    default: return key;   // the editor is read-only: nothing typed changes the list
  }
}

void list_viewer() {
  long size = dos_file_size(kScanFile);
  if (size >= kLargest) {
    kit_beep();
    print_centred(ss.window, 3, 74, "Message too large for editor.", notice_attr());
    char name[kDosPath];
    if (prompt_first_word("Save to what Filename:", name, sizeof name)) file_copy_text(kScanFile, name);
    return;
  }
  if (size <= 0) {
    kit_beep();
    return;
  }
  status_text_at("Press RETURN to READ, \"D\" to DELETE", 5);
  int w = win_open(1, 1, 22, 78, "", kWinShown, 0, 0, 0, ' ');
  int text, marker;
  editor_get_colours(&text, &marker);
  editor_set_colours(-1, kBar);
  int ed = w < 0 ? -1 : editor_open(w, int(size) + 1000, kEditReadOnly);
  if (ed < 0) {
    beep_times(2);
    status_show("can't open editor.  error 1");
  } else {
    editor_load(ed, ss.text.data(), ss.text.size());
    editor_set_hooks(ed, nullptr, list_key);
    editor_run(ed);
    editor_close(ed);
  }
  editor_set_colours(text, marker);
  if (w >= 0) win_close(w);
  status_show("");
}

}  // namespace

void scan_list(int mode) {
  viewer_reset();
  viewer.mode = int16_t(mode);
  ss = ScanState{};
  char title[100];
  if (mode == kModeSigFiles) {
    title[0] = 0;
  } else {
    std::string t(1, char(205));
    t.append(kHeading).append(29, char(205));
    snprintf(title, sizeof title, "%s", t.c_str());
  }
  ss.window = win_open(0, 0, 23, 79, title, kWinFrame | kWinShown, 22, 78, 0, ' ');
  if (ss.window < 0) kit_fatal("Unable to open scan_win.  Aborting");
  if (!dos_exists(kEmailDat)) {
    notice(ss.window, mode == kModeSigFiles ? "No Files" : "You have no Mail Files");
    win_close(ss.window);
    return;
  }
  status_show("Loading Messages...");
  ss.file = dos_fopen(kScanFile, "wb");
  if (!ss.file) {
    kit_beep();
    win_close(ss.window);
    return;
  }
  mail_desk_hooks(scan_row);
  int rows = mail_list(mode);
  bool written = fclose(ss.file) == 0;
  ss.file = nullptr;
  status_show("");
  if (!written) {
    beep_times(2);
    status_show("MESSAGES.TMP could not be written.");
  } else if (rows == 0) {
    notice(ss.window, mode == kModeNew      ? "No Unread Mail"
                      : mode == kModeUnsent ? "No Unsent Mail"
                      : mode == kModeSigFiles ? "No Files Pending"
                                              : "No Mail on File");
  } else {
    list_viewer();
  }
  win_close(ss.window);
  main_window_redraw();
}

int scan_all_action(int) {
  scan_list(kModeAll);
  return 0;
}

int scan_new_action(int) {
  scan_list(kModeNew);
  return 0;
}

int scan_unsent_action(int) {
  scan_list(kModeUnsent);
  return 0;
}

int downloads_pending_action(int) {
  mailbox.sig_files_kind = kKindDownload;
  scan_list(kModeSigFiles);
  return 0;
}

int pending_uploads_action(int) {
  mailbox.sig_files_kind = kKindUpload;
  scan_list(kModeSigFiles);
  return 0;
}
