// shell/dialogs.cpp
#include "shell/dialogs.h"

#include <cstdio>
#include <cstring>

#include "core/words.h"
#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/window.h"

int16_t dialog_answer;

namespace {

constexpr int kBoxStyle = kWinFrame | kWinShown | kWinCursor;   // 14
constexpr int kBarStyle = kMenuBar | kMenuFrame | kMenuRedraw;  // 289
constexpr MenuAttrs kBarAttrs = {15, 0x70, 0x13, 7};
constexpr int kAnswerWidth = 59;

struct DialogState {
  int yes_no_bar = -1;
  int ok_bar = -1;
};

DialogState ds;

int answer_yes(int) {
  dialog_answer = 1;
  return kResultLeave;
}

int answer_no(int) {
  dialog_answer = 0;
  return kResultLeave;
}

int leave_bar(int) { return kResultLeave; }

void trim_right(char* s) {
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
}

}  // namespace

int date_field_check(char* text) {
  if (date_check(text) == 0) return 0;
  kit_beep();
  return 1;
}

void dialogs_reset() {
  ds = DialogState{};
  dialog_answer = 0;
}

int dialog_yes_no_bar_create() {
  ds.yes_no_bar = menu_create(9, 34, "", kBarStyle, kBarAttrs, "NO HELP");
  menu_item_add(ds.yes_no_bar, "Yes", 0, kItemAction, answer_yes, -1, nullptr, "");
  menu_item_add(ds.yes_no_bar, "No", 0, kItemAction, answer_no, -1, nullptr, "");
  return ds.yes_no_bar;
}

int dialog_ok_bar_create() {
  ds.ok_bar = menu_create(9, 36, "", kBarStyle, kBarAttrs, "NO HELP");
  menu_item_add(ds.ok_bar, " OK", 0, 132, leave_bar, -1, nullptr, "");
  return ds.ok_bar;
}

void print_centred(int window, int row, int width, const char* text, int attr) {
  int col = (width - int(strlen(text))) / 2;
  win_print_at(window, row, col < 0 ? 0 : col, text, attr);
}

int question_box_open(int top, int left, int bottom, int right) {
  int w = win_open(top, left, bottom, right, "", kBoxStyle, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Unable to open yes_or_no.  Aborting");
  return w;
}

int ask_in_box(int window, int width, const char* text) {
  char blank[kMaxVirtualCols + 1];
  snprintf(blank, sizeof blank, "%*s", win_text_cols(window), "");
  win_print_at(window, 1, 0, blank, -1);
  print_centred(window, 1, width, text, -1);
  dialog_answer = 0;
  // The bar starts on "Yes" and the queued Right moves it to "No" before
  // the user sees it, however the last question was answered.
  menu_set_current(ds.yes_no_bar, 0);
  kit_push_key(kKeyRight);
  if (menu_run(ds.yes_no_bar) == 0) return -1;
  return dialog_answer;
}

int ask_yes_no(const char* text) {
  int w = question_box_open(6, 20, 13, 58);
  int answer = ask_in_box(w, 38, text);
  win_close(w);
  return answer == 1;
}

int quick_yes_no(const char* text) {
  win_print_at(win_current(), 0, 0, text, kit_defaults.field);
  int key = kit_wait_yes_no();
  return key == 'Y' || key == 'y';
}

int prompt_box_open() {
  int w = win_open(7, 10, 11, 70, "", kBoxStyle, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  return w;
}

int prompt_line(const char* text) {
  char answer[kAnswerWidth + 1];
  memset(answer, ' ', kAnswerWidth);
  answer[kAnswerWidth] = 0;
  int w = prompt_box_open();
  int len = int(strlen(text));
  win_print_at(w, 1, 4, text, -1);
  bool menu = strcmp(text, "What MENU?") == 0;
  int form = form_create(w);
  int f = field_define(form, 1, len + 5, menu ? "xxxxxxxxxxxx" : "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                       answer, nullptr, "", -1);
  if (!menu) field_set_width(form, f, 47 - len);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  if (r != 0) return 1;
  trim_right(answer);
  if (!answer[0]) {
    kit_beep();
    return 1;
  }
  snprintf(words.line, sizeof words.line, "%s", answer);
  return 0;
}

int prompt_date(const char* text, int use_line_buffer) {
  char answer[13];
  snprintf(answer, sizeof answer, "%.12s", use_line_buffer ? words.line : "00/00/00");
  int w = prompt_box_open();
  win_print_at(w, 1, 4, text, -1);
  int form = form_create(w);
  field_define(form, 1, int(strlen(text)) + 5, "99/99/99", answer, date_field_check, "", -1);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  if (r != 0) return 1;
  snprintf(words.line, sizeof words.line, "%.8s", answer);
  return 0;
}

void notice_ok(const char* text) {
  int w = win_open(4, 4, 14, 76, "", kBoxStyle, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Unable to open yes_or_no.  Aborting");
  print_centred(w, 1, 74, text, -1);
  menu_run(ds.ok_bar);
  win_close(w);
}
