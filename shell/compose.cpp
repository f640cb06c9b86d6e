// shell/compose.cpp -- the header form, the rules after it, the editor with
// its keys, and the item handed to the mailbox.
#include "shell/compose.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/words.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "shell/carbon_copy.h"
#include "shell/dialogs.h"
#include "shell/mail_view.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

constexpr int kFramed = kWinFrame | kWinShown;
constexpr int kTextBuffer = 32000;
constexpr int kCtrlY = 25;
constexpr int kKeyAltW = 256 + 0x11;
constexpr int kReplySubject = 36;
constexpr int kKeywordsBuffer = 4000;
constexpr int kKeywordsSig = 29;   // the SIG at this place takes keywords with its messages, and no To
constexpr int kReaderReplyBuffer = 15000;   // replies started from the forum reader
constexpr const char* kReaderText = "TMPTXT.$$$";   // the message the reader answers

constexpr const char* kHelpRows[4] = {
    "^r^^PGUP^n Start of File  ^rALT_M^n Mark Block   ^r F5^n Copy/Save to File   ^rESC^n Save/Quit",
    "^r^^PGDN^n End of File    ^rALT_C^n Copy Block   ^r F6^n Print File",
    "^r PGUP^n Previous Page  ^rALT_X^n Cut Block    ^r F7^n Import File",
    "^r PGDN^n Next Page      ^rALT_P^n Paste Block  ^rF10^n Reformat Paragraph",
};

struct ComposeState {
  ComposeMode mode = kComposeMail;
  bool internet = false;    // the item is Internet mail
  char to[13] = "";
  char subject[41] = "";
  char file[128] = "";
  char topic[20] = "";
  char address[232] = "";
  int number = 0;           // the item's number and its side files'
  int window = -1, editor = -1, help = -1;
  int answer_window = -1, answer_editor = -1;
  int key_window = -1, key_editor = -1;   // the keywords of an upload and the like
  bool in_answer = false;
  bool send = false;        // "Ok to Send?" answered Y
  bool no_wrap = false;     // Alt-W: ".LT" given, ".EL" next
  bool reply = false;       // an answer: the answered text is at hand (F9)
  bool quoted = false;      // ... loaded into the reply itself
  const char* answered = kMailCopyFile;
  int buffer = kTextBuffer;
  int32_t reply_to = 0;     // the forum message answered
};

ComposeState cs;

void trim(char* s) {
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
}

void blank(char* s, size_t width) {
  memset(s, ' ', width);
  s[width] = 0;
}

int to_check(char* text) {
  char copy[kMaxFieldLen + 1];
  snprintf(copy, sizeof copy, "%s", text);
  trim(copy);
  if (status_min_length(copy, 2) != 0) return 1;
  for (char* p = text; *p; p++) *p = char(toupper((unsigned char)*p));
  return 0;
}

int subject_check(char* text) {
  char copy[kMaxFieldLen + 1];
  snprintf(copy, sizeof copy, "%s", text);
  trim(copy);
  return status_min_length(copy, 1);
}

void header_print(int row, int col, const char* text) { win_print_at(header_window(), row, col, text, -1); }

// The first word of a field.
void first_word_of(const char* text, char* out, size_t size) {
  while (*text == ' ') text++;
  snprintf(out, size, "%.*s", int(strcspn(text, " ")), text);
}

void fail_hold(const char* text) {
  beep_times(2);
  status_show(text);
  status_hold();
}

// An upload's form: the file and its title.
int upload_form() {
  win_clear(header_window());
  header_print(0, 0, "Filename:");
  header_print(1, 0, "   Title:");
  header_print(2, 0, "   Topic:");
  blank(cs.file, 32);
  blank(cs.subject, 40);
  int form = form_create(header_window());
  field_define(form, 0, 10, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", cs.file, nullptr, "Enter the filename you are uploading", -1);
  field_define(form, 1, 10, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", cs.subject, nullptr,
               "Enter the title as it should appear in the database", -1);
  int rc = form_read(form);
  form_close(form);
  kit_help_line("");
  trim(cs.file);
  trim(cs.subject);
  return rc;
}

// The form over the header window: 0 filled in, 1 left with Esc.
int header_form() {
  if (cs.mode == kComposeUpload) return upload_form();
  mail_record& r = mailbox.rec;
  r.kind = cs.mode == kComposeForum ? kKindForum : cs.internet ? kKindInternet : kKindMail;
  header_labels(1);
  bool list = cs.mode == kComposeList;
  if (list) {
    header_print(0, 0, "List   :");
    header_print(0, 9, cs.to);
  }
  bool with_file = cs.mode == kComposeMail || cs.mode == kComposeInternet;
  if (with_file) header_print(0, 35, "Filename:");
  if (cs.mode == kComposeForum) header_print(0, 39, "Topic   :");
  if (!list) blank(cs.to, 12);
  blank(cs.subject, 40);
  blank(cs.file, 33);
  blank(cs.address, 80);
  int form = form_create(header_window());
  bool to_field = !(cs.mode == kComposeForum && current_sig == kKeywordsSig);
  if (cs.internet) {
    int f = field_define(form, 0, 9, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                         cs.address, nullptr, "Enter the Internet Address you are sending to", -1);
    field_set_width(form, f, 20);
  } else if (to_field && !list) {
    field_define(form, 0, 9, "xxxxxxxxxxxx", cs.to, to_check, "Enter the ID you are sending to", -1);
  }
  field_define(form, 1, 9, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", cs.subject, subject_check,
               "Enter the subject of your message", -1);
  if (with_file) {
    field_define(form, 0, 45, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", cs.file, nullptr,
                 "If sending by X/Y/Zmodem or Kermit, enter filename", -1);
  }
  int rc = form_read(form);
  form_close(form);
  kit_help_line("");
  trim(cs.to);
  trim(cs.subject);
  trim(cs.file);
  trim(cs.address);
  return rc;
}

// The topic of a forum message or an upload; "General" when the SIG has none.
void pick_topic() {
  if (sig_has_no_topics()) {
    kit_beep();
    snprintf(cs.topic, sizeof cs.topic, "General");
  } else {
    topic_pick(kTopicPlain);
    snprintf(cs.topic, sizeof cs.topic, "%.19s", words.line);
  }
}

// An upload's file and title: 0 fit to go on.
int upload_checks() {
  char file[sizeof cs.file];
  first_word_of(cs.file, file, sizeof file);
  const char* why = !file[0]          ? "Filename can not be empty!  Please restart."
                    : !cs.subject[0]  ? "Title can not be blank!  Please restart."
                    : !dos_exists(file) || dos_is_directory(file) ? "File does not exist!  Please restart."
                                                                  : nullptr;
  if (why) fail_hold(why);
  snprintf(cs.file, sizeof cs.file, "%s", file);
  return why ? 1 : 0;
}

// Rule 2 after the form: a named file goes at once, without a text.
// Returns 0 when it was recorded, 1 when refused.
int file_item() {
  char file[sizeof cs.file];
  first_word_of(cs.file, file, sizeof file);
  if (!dos_exists(file) || dos_is_directory(file)) {
    fail_hold("File does not exist!");
    return 1;
  }
  if (cs.internet) {
    if (file_is_binary(file)) {
      fail_hold("File MUST be UUENCODED'ed!");
      return 1;
    }
    return mail_new_outgoing(cs.address, cs.subject, file, "PENDING", kOriginInternet);
  }
  return mail_new_outgoing(cs.to, cs.subject, file, "PENDING", kOriginFileMail);
}

int help_box_open() {
  int w = win_open(20, 0, 23, 79, "", kWinShown, 0, 0, 1, ' ');
  if (w < 0) return -1;
  for (int i = 0; i < 4; i++) win_print_coded(w, i, 2, kHelpRows[i]);
  if (cs.reply || cs.mode == kComposeForum) {
    win_print_coded(w, 0, 64, cs.quoted ? "               " : "^rF9^n Toggle Window ");
    if (cs.mode == kComposeForum) {
      win_print_coded(w, 1, 61, "^rALT-W^n No Wordwrap");
      win_print_coded(w, 2, 63, "^rESC^n Save/Quit");
    } else {
      win_print_coded(w, 1, 63, "^rESC^n Save/Quit");
    }
  }
  return w;
}

int ask_last_row(const char* text) { return last_row_ask(cs.window, text); }

// The answered text's window: opened the first time, parked small when
// the reply has the keys again.
int answer_key(int ed, int key) {
  if (key == kKeyEsc || key == kKeyF9) return kEditorLeave;
  if (key == kKeyF2) {
    win_drag(cs.answer_window);
    editor_redraw(ed);
    return 0;
  }
  if (key == kKeyEnter || key == kKeyF1 || key == kKeyF3 || key == kKeyF4) {
    kit_beep();   // the answered text is only read and copied from
    return 0;
  }
  return key;
}

void answer_window() {
  if (cs.answer_window < 0) {
    cs.answer_window = win_open(11, 1, 18, 78, "Original", kFramed, 0, 0, 1, ' ');
    long size = dos_file_size(cs.answered);
    cs.answer_editor = cs.answer_window < 0 ? -1
                       : editor_open(cs.answer_window, int(size < 0 ? 0 : size) + 1000, kEditReadOnly);
    if (cs.answer_editor < 0) {
      beep_times(2);
      status_show("can't open editor.  error 1");
      if (cs.answer_window >= 0) win_close(cs.answer_window);
      cs.answer_window = -1;
      return;
    }
    editor_file_load(cs.answer_editor, cs.answered);
    editor_set_position(cs.answer_editor, 0);
    editor_set_hooks(cs.answer_editor, nullptr, answer_key);
  } else {
    win_move_resize(cs.answer_window, 11, 1, 18, 78);
    win_show(cs.answer_window);
  }
  cs.in_answer = true;
  editor_run(cs.answer_editor);
  cs.in_answer = false;
  win_move_resize(cs.answer_window, 1, 45, 3, 78);
  win_show(cs.window);
  if (cs.help >= 0) win_show(cs.help);
}

void alt_w(int ed) {
  if (editor_column(ed) > 1) editor_insert(ed, "\n", 1);
  editor_insert(ed, cs.no_wrap ? ".EL\n" : ".LT\n", 4);
  cs.no_wrap = !cs.no_wrap;
  if (cs.help >= 0) {
    win_print_coded(cs.help, 1, 61, cs.no_wrap ? "^rALT-W^n Wordwrap OK" : "^rALT-W^n No Wordwrap");
  }
}

int compose_key(int ed, int key) {
  switch (key) {
    case kKeyEsc:
      if (cs.mode == kComposeUpload && editor_length(ed) == 0) {
        if (ask_last_row("Description can not be blank.  Abort?")) return kEditorLeave;
        last_row_show(cs.window, "");
        return 0;
      }
      if (ask_last_row("Ok to Send?")) {
        cs.send = true;
        return kEditorLeave;
      }
      if (ask_last_row("Do you wish to CANCEL?")) return kEditorLeave;
      last_row_show(cs.window, "");
      return 0;
    case kKeyEnter:
      if (editor_command_row(ed)) {
        kit_beep();
        kit_push_key(kCtrlY);
        return 0;
      }
      if (!(editor_mode(ed) & kEditInsert)) {
        editor_insert(ed, "\n", 1);
        return 0;
      }
      return key;
    case kKeyAltW:
      if (cs.mode != kComposeForum) return key;
      alt_w(ed);
      return 0;
    case kKeyF5: editor_save_to_file(ed); return 0;
    case kKeyF6: editor_print(ed); return 0;
    case kKeyF7:
      editor_set_position(ed, editor_length(ed));
      editor_import_file(ed);
      editor_set_position(ed, editor_length(ed));
      return 0;
    case kKeyF9:
      if (!cs.reply || cs.quoted) break;
      answer_window();
      return 0;
    case kKeyF1: case kKeyF2: case kKeyF3: case kKeyF4: case kKeyF8: break;
    default: return key;
  }
  kit_beep();
  return 0;
}

void title_hook(int ed) { compose_position_title(ed); }

// The text written and the item recorded: 0 done.
int record_item() {
  char path[32];
  mail_side_name(path, sizeof path, cs.number, "mai");
  if (editor_text_save(cs.editor, path, 0, 1) != 0) {
    beep_times(2);
    status_show("The text could not be written; nothing was queued.");
    status_hold();
    return 1;
  }
  bool copies = cs.mode == kComposeMail || cs.mode == kComposeList || (cs.mode == kComposeReply && !cs.internet);
  if (copies && strcmp(cs.to, "INTERNET") == 0) copies = false;
  const char* status = "PENDING";
  if (copies && ask_last_row("Send Carbon Copies?") && carbon_copies(cs.number) > 0) status = "PENDING_CC";
  mail_side_name(path, sizeof path, cs.number, "key");
  if (cs.key_editor >= 0 && editor_text_save(cs.key_editor, path, 0, 1) != 0) {
    beep_times(2);
    status_show("The keywords could not be written; nothing was queued.");
    status_hold();
    return 1;
  }
  int rc;
  if (cs.mode == kComposeUpload) {
    rc = mail_new_outgoing("", cs.subject, cs.file, cs.topic, kOriginUpload);
  } else if (cs.internet) {
    rc = mail_new_outgoing(cs.address, cs.subject, "", status, kOriginInternet);
  } else if (cs.mode == kComposeForum) {
    rc = mail_new_outgoing(cs.to, cs.subject, "", cs.topic, kOriginForum, cs.reply_to);
  } else {
    rc = mail_new_outgoing(cs.to, cs.subject, "", status, kOriginMail);
  }
  if (rc != 0) {
    beep_times(2);
    status_show("The mailbox could not be written; nothing was queued.");
    status_hold();
  }
  return rc;
}

void remove_side_files() {
  char path[32];
  mail_side_name(path, sizeof path, cs.number, "mai");
  dos_remove(path);
  mail_side_name(path, sizeof path, cs.number, "cc");
  dos_remove(path);
  mail_side_name(path, sizeof path, cs.number, "key");
  dos_remove(path);
}

// The keywords of an upload (and of a message in the keywords SIG), typed
// until Esc.  0 the editor is open.
int keywords() {
  cs.key_window = win_open(1, 49, 5, 78, "Keywords", kFramed, 0, 0, 1, ' ');
  cs.key_editor = cs.key_window < 0 ? -1 : editor_open(cs.key_window, kKeywordsBuffer, kEditInsert | kEditWrap);
  if (cs.key_editor < 0) {
    beep_times(2);
    status_show("can't open editor.  error 1");
    return 1;
  }
  status_show("Enter KEYWORDS used for searching (ESC when done).");
  editor_run(cs.key_editor);
  status_show("");
  return 0;
}

// Steps 5 to 11: the text file, the editor, and the item.
int write_text() {
  cs.number = mail_new_message_file();
  char cc[32];
  mail_side_name(cc, sizeof cc, cs.number, "cc");
  dos_remove(cc);   // left by a run that ended before its item was queued
  bool upload = cs.mode == kComposeUpload;
  bool with_keywords = upload || (cs.mode == kComposeForum && current_sig == kKeywordsSig);
  if (with_keywords) keywords();
  cs.window = with_keywords && cs.key_editor < 0 ? -1 : win_open(5, 0, 19, 79, "", kFramed, 0, 0, 1, ' ');
  if (upload) win_set_title(cs.window, "Please enter File Description");
  cs.editor = cs.window < 0 ? -1 : editor_open(cs.window, cs.buffer, kEditInsert | kEditWrap);
  if (cs.editor >= 0 && cs.quoted) {
    editor_file_load(cs.editor, cs.answered);
    editor_set_position(cs.editor, editor_length(cs.editor));
  }
  int rc = 1;
  if (with_keywords && cs.key_editor < 0) {
    // said when the keywords editor failed
  } else if (cs.editor < 0) {
    beep_times(2);
    status_show("can't open editor.  error 1");
  } else if ((cs.help = help_box_open()) < 0) {
    beep_times(2);
  } else {
    editor_set_hooks(cs.editor, title_hook, compose_key);
    cs.send = false;
    editor_run(cs.editor);
    if (cs.send) rc = record_item();
  }
  if (rc != 0) remove_side_files();
  if (cs.help >= 0) win_close(cs.help);
  if (cs.answer_editor >= 0) editor_close(cs.answer_editor);
  if (cs.answer_window >= 0) win_close(cs.answer_window);
  if (cs.editor >= 0) editor_close(cs.editor);
  if (cs.window >= 0) win_close(cs.window);
  if (cs.key_editor >= 0) editor_close(cs.key_editor);
  if (cs.key_window >= 0) win_close(cs.key_window);
  cs.help = cs.editor = cs.window = cs.answer_editor = cs.answer_window = -1;
  cs.key_editor = cs.key_window = -1;
  return rc;
}

// The windows every compose opens; -1 when the message window cannot be had.
int windows_open() {
  int msg = message_window_open();
  if (msg < 0) return -1;
  if (header_window_open() < 0) {
    win_close(msg);
    return -1;
  }
  return msg;
}

void windows_close(int msg) {
  header_window_close();
  win_close(msg);
}

}  // namespace

namespace {

// A new item of `mode`; `to` the recipient a list message has from the start.
int compose_run(ComposeMode mode, const char* to) {
  cs = ComposeState{};
  cs.mode = mode;
  snprintf(cs.to, sizeof cs.to, "%s", to);
  cs.internet = mode == kComposeInternet;
  mail_clear();
  int msg = windows_open();
  if (msg < 0) return 1;
  int rc = 1;
  if (header_form() == 0) {
    if (mode == kComposeForum) {
      pick_topic();
      header_print(0, 49, cs.topic);
      rc = write_text();
    } else if (mode == kComposeUpload) {
      pick_topic();
      header_print(2, 10, cs.topic);
      if (upload_checks() == 0) rc = write_text();
    } else if (cs.file[0]) {
      rc = file_item();
    } else {
      header_print(0, 35, "         ");
      rc = write_text();
    }
  }
  windows_close(msg);
  return rc;
}

}  // namespace

int compose_new(ComposeMode mode) { return compose_run(mode, ""); }

int compose_list(const char* list) {
  if (!mail_find_list_update(list) || mailbox.rec.state != kStatePending) {
    kit_beep();
    mail_new_outgoing(list, list, "", "PENDING", kOriginListUpdate);
  }
  return compose_run(kComposeList, list);
}

int compose_reply() {
  const mail_record answered = mailbox.rec;
  cs = ComposeState{};
  cs.mode = kComposeReply;
  cs.reply = true;
  cs.internet = answered.kind == kKindInternet;
  snprintf(cs.to, sizeof cs.to, "%s", answered.from_id);
  snprintf(cs.address, sizeof cs.address, "%s", answered.address);
  if (strncmp(answered.subject, "RE: ", 4) == 0) {
    snprintf(cs.subject, sizeof cs.subject, "%s", answered.subject);
  } else {
    snprintf(cs.subject, sizeof cs.subject, "RE: %.*s", kReplySubject, answered.subject);
  }
  mail_text_to_file();
  int msg = windows_open();
  if (msg < 0) return 1;
  mailbox.rec.kind = cs.internet ? kKindInternet : kKindMail;
  header_labels(1);
  header_print(0, 9, cs.internet ? cs.address : cs.to);
  header_print(1, 9, cs.subject);
  int rc = write_text();
  windows_close(msg);
  return rc;
}

namespace {

// A reply the forum reader asks for, to the message it has written to
// kReaderText: the composer's state, its windows and the header's labels.
// The message window, or -1.
int reader_reply_open(ComposeMode mode, MailKind kind) {
  cs = ComposeState{};
  cs.mode = mode;
  cs.reply = true;
  cs.answered = kReaderText;
  cs.buffer = kReaderReplyBuffer;
  mail_clear();
  int msg = windows_open();
  if (msg < 0) return -1;
  mailbox.rec.kind = kind;
  header_labels(1);
  return msg;
}

}  // namespace

int compose_forum_reply(int32_t number, const char* author, const char* topic, const char* subject,
                        int quote) {
  int msg = reader_reply_open(kComposeForum, kKindForum);
  if (msg < 0) return 1;
  cs.quoted = quote != 0;
  cs.reply_to = number;
  snprintf(cs.topic, sizeof cs.topic, "%s", topic);
  snprintf(cs.subject, sizeof cs.subject, "%s", subject);
  header_print(0, 49, "SIG     :");
  header_print(1, 49, "Topic   :");
  header_print(0, 59, cfg->SigName[current_sig]);
  header_print(1, 59, cs.topic);
  header_print(1, 9, cs.subject);
  snprintf(cs.to, sizeof cs.to, "%-12.12s", author);
  int form = form_create(header_window());
  field_define(form, 0, 9, "xxxxxxxxxxxx", cs.to, to_check, "Press RETURN to use default ID", -1);
  int rc = form_read(form);
  form_close(form);
  kit_help_line("");
  trim(cs.to);
  rc = rc == 0 ? write_text() : 1;
  windows_close(msg);
  return rc;
}

int compose_private_reply(int32_t, const char* author, const char*, const char* subject) {
  int msg = reader_reply_open(kComposeReply, kKindMail);
  if (msg < 0) return 1;
  snprintf(cs.to, sizeof cs.to, "%.12s", author);
  snprintf(cs.subject, sizeof cs.subject, "%.40s", subject);
  header_print(0, 9, cs.to);
  header_print(1, 9, cs.subject);
  int rc = write_text();
  windows_close(msg);
  return rc;
}

void resend_header_edit() {
  mail_record& r = mailbox.rec;
  if (r.kind == kKindInternet) {
    kit_beep();
    return;
  }
  int h = header_window();
  win_clear(h);
  header_print(0, 0, "To     :");
  header_print(1, 0, "Subject:");
  char to[13], subject[41];
  snprintf(to, sizeof to, "%-12.12s", r.to_id);
  snprintf(subject, sizeof subject, "%-40.40s", r.subject);
  int form = form_create(h);
  field_define(form, 0, 9, "xxxxxxxxxxxx", to, to_check, "Enter the ID you are sending to", -1);
  field_define(form, 1, 9, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", subject, subject_check,
               "Enter the subject of your message", -1);
  int rc = form_read(form);
  form_close(form);
  kit_help_line("");
  if (rc != 0) {
    header_labels(0);
    header_values();
    kit_push_key(kKeyHome);
    return;
  }
  trim(to);
  trim(subject);
  mail_requeue(to, subject);
  header_labels(0);
  header_values();
}

void compose_position_title(int ed) {
  if (cs.in_answer || (cs.mode == kComposeUpload && ed == cs.editor)) return;
  char title[64];
  snprintf(title, sizeof title, "Line:%4d  Col:%3d  FC=%d %s", editor_line(ed), editor_column(ed),
           int(editor_length(ed)), (editor_mode(ed) & kEditInsert) ? "Insert   " : "Overwrite");
  win_set_title(editor_window(ed), title);
}

void compose_reset() { cs = ComposeState{}; }
