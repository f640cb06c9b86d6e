// shell/mail_view.cpp -- the header window, the function bar and the two
// text viewers.
#include "shell/mail_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "shell/compose.h"
#include "shell/dialogs.h"
#include "shell/mail_notice.h"
#include "shell/status.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"

ViewerState viewer;

namespace {

constexpr int kFramed = kWinFrame | kWinShown;
constexpr int kCtrlY = 25;
constexpr long kLargest = 30000;        // a received text the viewer still shows
constexpr long kFileLargest = 31000;    // a side file the viewer still shows
constexpr int kPendingBuffer = 32000;
constexpr int kViewerText = 0x1F, kViewerMarker = 14;
constexpr char kSoftReturn = char(141), kNoBreakBlank = char(160);

struct ViewState {
  int header = -1;
  int bar = -1;
  int step = 0;          // F1 (+1) or F2 (-1) pressed: step once the viewer is closed
  bool received = false; // the received-text viewer runs
};

ViewState vs;

bool status_begins(const char* word) { return field_begins(mailbox.rec.status, word); }
bool status_is(const char* word) { return strcmp(mailbox.rec.status, word) == 0; }
bool sent_or_failed() { return status_is("SENT") || status_is("FAILED"); }
bool received_status() { return status_is("READ") || status_is("UNREAD"); }

void print(int row, int col, const char* text) { win_print_at(vs.header, row, col, text, -1); }

void print_fixed(int row, int col, const char* format, const char* text) {
  char out[96];
  snprintf(out, sizeof out, format, text);
  print(row, col, out);
}

const char* sig_name_of(int index) {
  return index >= 0 && index < kMaxSigs ? cfg->SigName[index] : "";
}

// The SIG, topic and status items of the database kinds.
void database_items() {
  const mail_record& r = mailbox.rec;
  print(0, 52, "SIG:");
  print(1, 50, "Topic:");
  print(0, 57, sig_name_of(r.sig_index));
  print(1, 57, r.status);
  print(2, 49, r.done_number > 0 ? "Status: DONE" : "Status: PENDING");
}

int viewer_key(int ed, int key) {
  bool pending = status_begins("PENDING");
  switch (key) {
    case kKeyF1:
    case kKeyF2:
      vs.step = key == kKeyF1 ? 1 : -1;
      return kEditorLeave;
    case kKeyF3:
      if (!status_is("READ")) break;
      viewer.reply_requested = 1;
      return kEditorLeave;
    case kKeyF4:
      if (last_row_ask(editor_window(ed), "Delete this message? ")) {
        viewer.delete_requested = 1;
        return kEditorLeave;
      }
      last_row_show(editor_window(ed), "");
      return 0;
    case kKeyF5: editor_save_to_file(ed); return 0;
    case kKeyF6: editor_print(ed); return 0;
    case kKeyF7:
      if (!pending || vs.received) break;
      editor_import_file(ed);
      return 0;
    case kKeyF8:
      if (!sent_or_failed()) break;
      resend_header_edit();
      return 0;
    case kKeyEnter:
      if (editor_command_row(ed)) {
        kit_beep();
        kit_push_key(kCtrlY);
        return 0;
      }
      if (pending && !(editor_mode(ed) & kEditInsert)) {
        editor_insert(ed, "\n", 1);
        return 0;
      }
      return key;
    case kKeyF9: break;
    default: return key;
  }
  kit_beep();
  return 0;
}

// The received text as the editor shows it.
std::string viewer_text(const char* text, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; i++) {
    char c = text[i];
    if (c == '\t') out += "    ";
    else if (c == '\r' || c == kNoBreakBlank) continue;
    else if (c == kSoftReturn) {
      if (!out.empty() && out.back() == ' ') out.pop_back();
      size_t j = i + 1;
      if (j < n && text[j] == '\r') j++;
      if (j < n && text[j] == '\n') i = j;
    } else out += c;
  }
  return out;
}

void run_viewer_editor(int ed) {
  editor_set_hooks(ed, (editor_mode(ed) & kEditReadOnly) ? nullptr : compose_position_title, viewer_key);
  editor_run(ed);
}

void too_large(int window, bool received) {
  kit_beep();
  print_centred(window, 3, 74, "Message too large for editor.", kit_colours.white + kit_colours.bright + kit_colours.blink);
  char name[kDosPath];
  if (prompt_first_word("Save to what Filename:", name, sizeof name)) {
    char path[kDosPath];
    mail_side_name(path, sizeof path, mailbox.rec.number, "mai");
    if (received) mail_text_append_to_file(name);
    else file_copy_text(path, name);
  }
  win_clear(window);
}

}  // namespace

bool prompt_first_word(const char* text, char* out, size_t size) {
  if (prompt_line(text) != 0) return false;
  char copy[kLineBufferSize];
  snprintf(copy, sizeof copy, "%s", words.line);
  words_split(copy);
  snprintf(out, size, "%s", word(0));
  return out[0] != 0;
}

void last_row_show(int w, const char* text) {
  char line[kMaxVirtualCols + 1];
  snprintf(line, sizeof line, "%-*.*s", win_text_cols(w), win_text_cols(w), text);
  win_print_at(w, win_text_rows(w) - 1, 0, line, text[0] ? kit_defaults.field : -1);
}

int last_row_ask(int w, const char* text) {
  last_row_show(w, text);
  int key = kit_wait_yes_no();
  return key == 'Y' || key == 'y';
}

int editor_command_row(int ed) {
  char row[kMaxVirtualCols + 1];
  editor_row(ed, editor_line(ed) - 1, row, sizeof row);
  return (strncmp(row, ".s", 2) == 0 || strncmp(row, ".q", 2) == 0) && strncmp(row, ".si", 3) != 0;
}

void viewer_say(int beeps, const char* text) {
  beep_times(beeps);
  status_show(text);
  if (vs.bar >= 0) win_show(status_line_window());   // over the function bar until a key
  status_hold();
  if (vs.bar >= 0) win_show(vs.bar);
}

int message_window_open() {
  int w = win_open(0, 0, 23, 79, "", kFramed, 0, 0, 1, ' ');
  if (w < 0) {
    beep_times(3);
    status_show("Unable to open d-msg_win.  Aborting");
  }
  return w;
}

int header_window_open() {
  if (vs.header >= 0) {
    beep_times(3);
    status_show("Unable to open s_func window.");
    return -1;
  }
  vs.header = win_open(0, 0, 4, 79, "", kFramed, 0, 0, 1, ' ');
  if (vs.header < 0) kit_fatal("Unable to open mail_status.  Aborting");
  return vs.header;
}

int header_window() { return vs.header; }

void header_window_close() {
  if (vs.header >= 0) win_close(vs.header);
  vs.header = -1;
}

void header_labels(int composing) {
  const mail_record& r = mailbox.rec;
  win_clear(vs.header);
  if (r.kind == kKindDownload) {
    print(0, 0, " Process: Scheduled Database Download");
    print(1, 0, "   Title:");
    database_items();
    return;
  }
  if (r.kind == kKindUpload) {
    print(0, 0, "Filename:");
    print(1, 0, "   Title:");
    print(2, 0, "    Date:");
    database_items();
    return;
  }
  bool received = !composing && received_status();
  print(0, 0, received ? "From   :" : "To     :");
  print(1, 0, "Subject:");
  print(2, 0, "Date   :");
  if (r.kind == kKindForum) {
    if (r.done_number == 0) print(2, 49, "Status  : PENDING");
  } else {
    print(2, 39, "Status  :");
  }
}

void header_values() {
  const mail_record& r = mailbox.rec;
  if (r.kind == kKindDownload || r.kind == kKindUpload) {
    if (r.kind == kKindUpload) print(0, 10, r.file_name);
    print(1, 10, r.subject);
    if (r.kind == kKindUpload) print(2, 10, r.date);
    return;
  }
  if (r.kind == kKindForum) {
    print(0, 49, "SIG     :");
    print(1, 49, "Topic   :");
    print(0, 59, sig_name_of(r.sig_index));
    print(1, 59, r.status);
    print(0, 9, r.to_id);
    print(1, 9, r.subject);
    print(2, 9, r.date);
    return;
  }
  if (r.attachment > 0 && (r.kind == kKindMail || r.kind == kKindFileMail) && received_status()) {
    print(0, 39, "Filename:");
    print_fixed(0, 49, "%-29.29s", r.file_name);
    if (r.attachment > 1) {
      char pages[16];
      snprintf(pages, sizeof pages, "%d", r.attachment - 1);
      print(1, 39, "Pages   :");
      print(1, 49, pages);
    }
    print(0, 9, r.from_id);
  } else if (r.kind == kKindInternet) {
    char first[sizeof r.address];
    snprintf(first, sizeof first, "%.*s", int(strcspn(r.address, " ")), r.address);
    print(0, 9, first);
  } else {
    print(0, 9, received_status() ? r.from_id : r.to_id);
    print_fixed(0, 49, "%-29.29s", r.file_name);
  }
  print(1, 9, r.subject);
  print(2, 9, r.date);
  print(2, 49, r.status);
}

int function_bar_open() {
  if (vs.bar >= 0) {
    beep_times(2);
    status_show("Unable to open function window.");
    return -1;
  }
  vs.bar = win_open(24, 0, 24, 70, "", kWinShown, 0, 0, 1, ' ');
  if (vs.bar < 0) kit_fatal("Unable to open function window.  Aborting");
  const mail_record& r = mailbox.rec;
  const char* rest;
  if (r.attachment == 1) {
    rest = sent_or_failed() ? "F3^aREPLY^n     F4^aDELETE^n     F8^aRESEND^n"
                            : "F3^aREPLY^n     F4^aDELETE^n     F9^aRENAME^n";
  } else if (r.attachment >= 2) {
    rest = "F4^aDELETE^n     F5^aDOT PRINT^n     F6^aLASER PRINT^n";
  } else if (sent_or_failed()) {
    rest = "F4^aDELETE^n     F5^aSAVE^n     F6^aPRINT^n     F8^aRESEND^n";
  } else if (status_begins("PENDING")) {
    rest = "F4^aDELETE^n     F5^aSAVE^n     F6^aPRINT^n     F7^aIMPORT^n";
  } else {
    rest = "F3^aREPLY^n     F4^aDELETE^n     F5^aSAVE^n     F6^aPRINT^n";
  }
  std::string bar = std::string("    F1^aNEXT^n     F2^aBACK^n     ").append(rest);
  win_print_coded(vs.bar, 0, 0, bar.c_str());
  return vs.bar;
}

void function_bar_close() {
  if (vs.bar >= 0) win_close(vs.bar);
  vs.bar = -1;
}

void view_step(int forward) {
  int found = forward ? mail_next(viewer.mode) : mail_previous(viewer.mode);
  if (!found) return;
  viewer.continue_flag = 1;
  viewer.steps = int16_t(viewer.steps + (forward ? 1 : -1));
}

void view_current() {
  viewer.continue_flag = 0;
  vs.step = 0;
  if (mailbox.text_loaded) view_received_text();
  else view_outgoing();
  if (vs.step != 0) view_step(vs.step > 0);
}

void view_received_text() {
  vs.received = true;
  if (mailbox.text_size == 0) {
    kit_beep();
    return;
  }
  int msg = win_current();
  if (mailbox.text_size > kLargest) {
    too_large(msg, true);
    vs.step = 1;
    return;
  }
  if (function_bar_open() < 0) return;
  int text_colour, marker;
  editor_get_colours(&text_colour, &marker);
  editor_set_colours(kViewerText, kViewerMarker);
  int w = win_open(0, 0, 23, 79, "", kFramed, 0, 0, 1, ' ');
  int ed = w < 0 ? -1 : editor_open(w, int(mailbox.text_size) + 1000, kEditReadOnly);
  if (ed < 0) {
    beep_times(2);
    status_show("can't open editor.  error 1");
  } else {
    if (mailbox.text_size > 4000) {
      print_centred(w, 10, 78, "Loading... Please wait...", -1);
    }
    std::string text = viewer_text(mailbox.text, size_t(mailbox.text_size));
    mailbox.text_loaded = 0;
    editor_load(ed, text.data(), text.size());
    run_viewer_editor(ed);
    editor_close(ed);
  }
  if (w >= 0) win_close(w);
  editor_set_colours(text_colour, marker);
  function_bar_close();
  win_select(msg);
}

void view_outgoing() {
  vs.received = false;
  const mail_record& r = mailbox.rec;
  int msg = win_current();
  char path[32];
  mail_side_name(path, sizeof path, r.number, "mai");
  long size = dos_file_size(path);
  if (size > kFileLargest) {
    too_large(msg, false);
    return;
  }
  bool pending = status_begins("PENDING");
  bool writable = pending || r.kind == kKindForum || r.kind == kKindUpload;
  int buffer = writable || r.kind == kKindDownload ? kPendingBuffer : int(size < 0 ? 0 : size) + 1000;
  if (header_window_open() < 0) return;
  header_labels(0);
  header_values();
  if (r.kind == kKindFileMail) print(0, 39, "Filename:");
  if (r.kind == kKindDownload || (r.kind == kKindUpload && r.done_number > 0)) {
    database_notice();
    header_window_close();
    win_select(msg);
    return;
  }
  if (function_bar_open() < 0) {
    header_window_close();
    return;
  }
  if (r.attachment > 0 && mail_is_mail_kind(r.kind)) {
    vs.step = file_notice();
    function_bar_close();
    header_window_close();
    win_select(msg);
    return;
  }
  int w = win_open(5, 0, 23, 79, "", kFramed, 0, 0, 1, ' ');
  if (w >= 0 && size < 0) {
    char ask[96];
    snprintf(ask, sizeof ask, "file '%s' does not exist.  Create?", path);
    win_print_at(w, 0, 0, ask, -1);
    int key = kit_wait_yes_no();
    if (key == 'N' || key == 'n') {
      status_show(" NO.  Aborting.");
      win_close(w);
      function_bar_close();
      header_window_close();
      win_select(msg);
      return;
    }
    win_clear(w);
  }
  int ed = w < 0 ? -1 : editor_open(w, buffer, writable ? kEditInsert | kEditWrap : kEditReadOnly);
  if (ed < 0) {
    beep_times(2);
    status_show("can't open editor.  error 1");
  } else {
    editor_file_load(ed, path);
    editor_set_position(ed, 0);
    run_viewer_editor(ed);
    function_bar_close();   // the status line's question shows
    if (r.done_number <= 0 && writable && !viewer.delete_requested) {
      status_show("Answer YES to SAVE, NO to CANCEL message.");
      if (last_row_ask(w, "Save Edits? ")) editor_text_save(ed, path, 0, 1);
      status_show("");
    }
    editor_close(ed);
  }
  if (w >= 0) win_close(w);
  function_bar_close();
  header_window_close();
  win_select(msg);
}

int editor_text_save(int ed, const char* path, int append, int ctrl_z) {
  std::string out;
  char row[kMaxVirtualCols * 4];
  int rows = editor_rows(ed);
  for (int i = 0; i < rows; i++) {
    size_t n = editor_row(ed, i, row, sizeof row);
    out.append(row, n);
    if (i + 1 < rows || n > 0) out += "\r\n";
  }
  if (ctrl_z) out += char(26);
  if (!append) return dos_save_whole(path, out.data(), out.size(), false) == 0 ? 0 : 1;
  FILE* f = dos_fopen(path, "ab");
  if (!f) return 1;
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  if (fclose(f) != 0) ok = false;
  return ok ? 0 : 1;
}

int editor_file_load(int ed, const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 1;
  std::string text;
  int c;
  while ((c = fgetc(f)) != EOF && c != 26) {
    if (c != '\r') text += char(c);
  }
  fclose(f);
  return editor_insert(ed, text.data(), text.size());
}

void editor_save_to_file(int ed) {
  char name[kDosPath];
  if (!prompt_first_word("Save to what Filename:", name, sizeof name)) return;
  if (editor_text_save(ed, name, 1, 0) != 0) {
    viewer_say(3, "The text could not be written to that file.");
  }
}

void editor_print(int ed) {
  constexpr const char* kPrintFile = "tmp.$$$";
  if (editor_text_save(ed, kPrintFile, 0, 0) != 0) {
    viewer_say(2, "The text could not be written for printing.");
    return;
  }
  if (print_file(kPrintFile) != 0) viewer_say(0, "The text could not be printed.");   // it beeped
  dos_remove(kPrintFile);
}

void editor_import_file(int ed) {
  char name[kDosPath];
  if (!prompt_first_word("Import from what File:", name, sizeof name)) {
    kit_beep();
    return;
  }
  status_show("Scanning file...");
  long size = dos_file_size(name);
  bool missing = size < 0 || dos_is_directory(name);
  bool binary = !missing && file_is_binary(name);
  bool too_big = !missing && !binary && size + 1000 + long(editor_length(ed)) > kPendingBuffer;
  if (missing || binary || too_big) {
    viewer_say(1, missing  ? "File does not exist!"
                  : binary ? "This is a BINARY file!"
                           : "Buffer exceeds 32K limit!  Can not load into editor.");
    return;
  }
  status_show("");
  if (editor_file_load(ed, name) != 0) viewer_say(2, "can't open editor.  error 2");
}

void viewer_reset() {
  viewer = ViewerState{};
  vs = ViewState{};
}
