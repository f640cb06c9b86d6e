// kit/form.h -- data-entry forms: fields with pictures, checks and pick lists.
//
// A field edits a copy of its buffer; form_read() copies the edits back when
// the form ends any way other than Esc (form_accept_edits() does it later on
// request).  Pictures: "x" any character, "9" a digit, anything else a fixed
// character shown as it stands.  A check function sees the field's text when
// the cursor leaves it forward; it may change the text, and a non-zero
// result keeps the cursor in the field (the check sounds its own beep).  A
// field with a pick list opens the list instead of taking typed keys.
//
// Keys: Enter, Tab and Down go to the next field (Enter on the last field
// ends the form), Up and Shift-Tab to the previous one, PgDn ends the form,
// Esc abandons it; Left, Right, Home, End, Backspace and Del edit.
#pragma once

constexpr int kMaxForms = 8;
constexpr int kMaxFields = 16;
constexpr int kMaxFieldLen = 80;

using FieldCheck = int (*)(char* text);

int form_create(int window);     // -1 when no form can be made
int field_define(int form, int row, int col, const char* picture, char* buffer, FieldCheck check,
                 const char* help, int picklist);   // field index, -1 failure; picklist -1 none
void field_set_attrs(int form, int field, int normal, int active);
void field_set_width(int form, int field, int width);   // shown width; the text scrolls
// A text shown in place of the field whenever the cursor is not in it
// (a password field shows "*********").
void field_set_cover(int form, int field, const char* text);

int form_read(int form);         // 0 ended normally (edits copied back), 1 Esc
void form_accept_edits(int form);
void form_close(int form);

// 0 for a valid mm/dd/yy date or the blank date (all zeros or all blanks).
int date_check(const char* text);

void form_reset();
