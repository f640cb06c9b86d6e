// shell/dialogs.h -- the small modal dialogs every offline screen shares.
//
// Each closes the windows it opened before it returns.  The one-line prompt
// and the date prompt leave their answer in the shared line buffer
// (core/words.h, `words.line`).
#pragma once
#include <cstdint>

extern int16_t dialog_answer;      // the yes/no question's answer: 1 Yes, 0 No or Esc

// The shared bars, made once while the menu tree is built.
int dialog_yes_no_bar_create();   // the menu numbers
int dialog_ok_bar_create();

int ask_yes_no(const char* text);        // 1 Yes; Enter alone answers No
// The box of the yes/no questions (style 14, colour set 3) at these screen
// rows and columns; fatal when it cannot be opened.
int question_box_open(int top, int left, int bottom, int right);
// Asks text in an open question box (centred in width on its row 1) with
// the Yes/No bar: 1 Yes, 0 No, -1 Esc.  Enter alone answers No.
int ask_in_box(int window, int width, const char* text);
int quick_yes_no(const char* text);      // at row 0 of the current window: 1 for Y or y
void print_centred(int window, int row, int width, const char* text, int attr);
int prompt_box_open();                   // the prompts' box: screen rows 7-11, columns 10-70
int prompt_line(const char* text);       // 0 answered (in words.line), 1 cancelled
int prompt_date(const char* text, int use_line_buffer);   // 0 answered, 1 cancelled
int date_field_check(char* text);        // a "99/99/99" field's check: beeps at a bad date
void notice_ok(const char* text);

void dialogs_reset();
