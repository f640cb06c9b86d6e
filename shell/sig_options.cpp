// shell/sig_options.cpp
#include "shell/sig_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"
#include "shell/dialogs.h"
#include "shell/file_editor.h"
#include "shell/menu_actions.h"
#include "shell/menus.h"
#include "shell/settings_dialog.h"
#include "shell/sig_menu.h"
#include "shell/sig_picker.h"
#include "shell/toggles.h"
#include "shell/status.h"
#include "store/forums.h"
#include "store/sigs.h"

namespace {

constexpr const char* kNoTitle = "                     ";   // as the pull-down was made
constexpr const char* kThreadOrder = "READ NEW NS FT";
constexpr int kBoxStyle = kWinFrame | kWinShown | kWinCursor;
constexpr int kQuestionWidth = 38;

// The items of "Message Download Options", in order.
enum { kSince = 1, kFrom, kRange, kWaiting, kThread, kDefaults };

void run_options(const char* title) {
  menu_set_title(shell_menus.sig_options, title);
  sig_options_load(current_sig);
  menu_run(shell_menus.sig_options);
  menu_set_title(shell_menus.sig_options, kNoTitle);
}

// What the next session does now, as a question to keep it.
void method_question(char* out, size_t size) {
  const char* method = sig_table.rec.read_method;
  if (!sig_options[kOptionMethod]) {
    snprintf(out, size, "Use DEFAULT Settings?");
  } else if (strncmp(method, "WAITING", 7) == 0) {
    snprintf(out, size, "Get Unread Messages addressed to %s?", cfg->Username);
  } else if (strncmp(method, "SINCE", 5) == 0) {
    snprintf(out, size, "Get All Messages SINCE %s?", method + strspn(method + 5, " ") + 5);
  } else if (strcmp(method, kThreadOrder) == 0) {
    snprintf(out, size, "Follow NEW Messages by THREAD?");
  } else {
    snprintf(out, size, "Get All Messages FROM # %s?", method);
  }
}

// A question too long for the box's row goes on two rows, broken at a blank.
void print_question(int w, const char* text) {
  int cols = win_text_cols(w);
  int len = int(strlen(text));
  if (len <= cols) {
    print_centred(w, 1, kQuestionWidth, text, -1);
    return;
  }
  int cut = cols;
  while (cut > 0 && text[cut] != ' ') cut--;
  if (cut == 0) cut = cols;
  char first[kMaxVirtualCols + 1];
  snprintf(first, sizeof first, "%.*s", cut, text);
  print_centred(w, 0, kQuestionWidth, first, -1);
  print_centred(w, 1, kQuestionWidth, text + cut + (text[cut] == ' '), -1);
}

// The box of the choices that need a date or numbers.  0 with the method
// text in `method`; 1 when cancelled or refused.
int ask_method(int choice, char* method, size_t size) {
  if (choice == kWaiting) {
    snprintf(method, size, "WAITING");
    return 0;
  }
  int w = win_open(9, 10, 13, 70, "Alternate Message Download Selection", kBoxStyle, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  char date[9] = "00/00/00", start[7] = "      ", stop[7] = "      ";
  int form = form_create(w);
  if (choice == kSince) {
    win_print_at(w, 1, 7, "Since what date?:", -1);
    field_define(form, 1, 24, "99/99/99", date, date_field_check, "", -1);
  } else {
    win_print_at(w, 1, 7, "Start at what number?:", -1);
    field_define(form, 1, 29, "999999", start, nullptr, "", -1);
  }
  if (choice == kRange) {
    win_print_at(w, 2, 7, " Stop at what number?:", -1);
    field_define(form, 2, 29, "999999", stop, nullptr, "", -1);
  }
  int r = form_read(form);
  form_close(form);
  win_close(w);
  if (r != 0) {
    kit_beep();
    status_show(" Alternate Message Download Selection Canceled");
    kit_push_key(kKeyEsc);
    return 1;
  }
  // Trailing blanks end the numbers; an empty one is 0.
  int first = atoi(choice == kSince ? date : start), last = atoi(stop);   // six digits at most
  // The blank date (month 0) names no day to read from.
  if (first <= 0 || (choice == kRange && (last <= 0 || last < first))) {
    kit_beep();
    status_show(" Invalid Input.  Request Canceled.");
    return 1;
  }
  if (choice == kSince) {
    snprintf(method, size, "SINCE %-5.5s", date);
  } else if (choice == kRange) {
    snprintf(method, size, "%d-%d", first, last);
  } else {
    snprintf(method, size, "%d", first);
  }
  return 0;
}

}  // namespace

int sig_controls_action(int) {
  while (sig_pick(1) == 0) run_options(current_sig_name());
  return 0;
}

int sig_options_action(int) {
  run_options("SIG Options");
  return 0;
}

int download_method_action(int) {
  int w = question_box_open(6, 20, 13, 58);
  char question[64];
  method_question(question, sizeof question);
  print_question(w, question);
  menu_set_current(shell_menus.yes_no_download, 0);
  menu_run(shell_menus.yes_no_download);
  win_close(w);
  return kResultRedraw;
}

int download_yes_action(int) {
  dialog_answer = 1;
  return kResultLeave;
}

int download_choice_action(int item) {
  int choice = item + 1;
  sig_options[kOptionMethod] = 0;
  settings_dirty = 1;
  char method[32];
  int refused = 1;
  if (choice == kThread) {
    snprintf(method, sizeof method, "%s", kThreadOrder);
    refused = 0;
  } else if (choice != kDefaults) {
    refused = ask_method(choice, method, sizeof method);
  }
  if (!refused) {
    sig_set_read_method(method);
    sig_options[kOptionMethod] = 1;
    char text[80];
    snprintf(text, sizeof text, " Next session will use \"%s%s\"", choice == kThread ? "" : "READ NS ", method);
    notice_ok(text);
  }
  sig_options_commit();
  kit_push_key(kKeyEsc);
  return 0;
}

int aux_script_action(int) {
  if (sig_options[kOptionAuxScript]) {
    sig_options[kOptionAuxScript] = 0;
    sig_options_commit();
    return kResultRedraw;
  }
  if (sig_topic_check() != 0) return kResultRedraw;
  int w = question_box_open(6, 10, 13, 68);
  sig_options[kOptionAuxScript] = 1;
  int edit = ask_in_box(w, 58, "Edit Script File?");
  win_close(w);
  if (edit < 0) {
    kit_beep();
    sig_options[kOptionAuxScript] = 0;
  } else if (edit == 1) {
    char script[40];
    if (sig_file_name(current_sig, "CMD", script, sizeof script) == 0) file_edit(script);
  }
  sig_options_commit();
  kit_push_key(kKeyEsc);
  return kResultRedraw;
}

int menu_location_action(int) {
  menu_location_dialog();
  return 0;
}
