// kit/form.cpp
#include "kit/form.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kit/colours.h"
#include "kit/keys.h"
#include "kit/picklist.h"
#include "kit/window.h"

namespace {

struct Field {
  int row, col;
  char picture[kMaxFieldLen + 1];
  int len, width;
  char* buffer;
  char work[kMaxFieldLen + 1];
  FieldCheck check;
  char help[80];
  int picklist;
  int normal, active;
  char cover[kMaxFieldLen + 1];
};

struct Form {
  bool used;
  int window;
  Field fields[kMaxFields];
  int count;
};

struct FormState {
  Form forms[kMaxForms];
};

FormState fs;

bool valid(int f) { return f >= 0 && f < kMaxForms && fs.forms[f].used; }
bool editable(const Field& x, int p) { return p >= 0 && p < x.len && (x.picture[p] == 'x' || x.picture[p] == '9'); }
bool free_text(const Field& x) {
  for (int i = 0; i < x.len; i++) {
    if (x.picture[i] != 'x') return false;
  }
  return true;
}

int next_editable(const Field& x, int p) {
  for (int i = p + 1; i < x.len; i++) {
    if (editable(x, i)) return i;
  }
  return p;
}

int prev_editable(const Field& x, int p) {
  for (int i = p - 1; i >= 0; i--) {
    if (editable(x, i)) return i;
  }
  return p;
}

int first_editable(const Field& x) { return editable(x, 0) ? 0 : next_editable(x, 0); }

void draw(const Form& f, const Field& x, int attr, int cursor) {
  if (cursor < 0 && x.cover[0]) {
    char shown[kMaxFieldLen + 1];
    snprintf(shown, sizeof shown, "%-*s", x.width, x.cover);
    win_print_n(f.window, x.row, x.col, shown, x.width, attr);
    return;
  }
  int off = 0;
  if (cursor >= x.width) off = cursor - x.width + 1;
  if (off > x.len - x.width) off = x.len - x.width;
  win_print_n(f.window, x.row, x.col, x.work + off, x.width, attr);
  if (cursor >= 0) win_cursor_set(f.window, x.row, x.col + cursor - off);
}

void delete_at(Field& x, int p) {
  if (!editable(x, p)) return;
  if (free_text(x)) {
    memmove(x.work + p, x.work + p + 1, size_t(x.len - p - 1));
    x.work[x.len - 1] = ' ';
  } else {
    x.work[p] = ' ';
  }
}

void copy_back(Form& f) {
  for (int i = 0; i < f.count; i++) {
    Field& x = f.fields[i];
    memcpy(x.buffer, x.work, size_t(x.len) + 1);
  }
}

enum Move { kStay, kNext, kPrev, kEnd, kAbandon };

// Edits one field until the cursor leaves it.
Move edit(Form& f, Field& x, bool last) {
  int p = first_editable(x);
  win_cursor_show(1);
  for (;;) {
    draw(f, x, x.active, p);
    int key = kit_get_key();
    switch (key) {
      case kKeyEsc: return kAbandon;
      case kKeyEnter: case kKeyTab: case kKeyDown: case kKeyPgDn:
        if (x.check && x.check(x.work) != 0) continue;
        if (key == kKeyPgDn || (key == kKeyEnter && last)) return kEnd;
        return kNext;
      case kKeyUp: case kKeyBackTab: return kPrev;
      case kKeyLeft: p = prev_editable(x, p); continue;
      case kKeyRight: p = p < x.len ? next_editable(x, p) : p; continue;
      case kKeyHome: p = first_editable(x); continue;
      case kKeyEnd: {
        int e = x.len - 1;
        while (e > 0 && x.work[e] == ' ') e--;
        p = editable(x, e + 1) ? e + 1 : e;
        if (!editable(x, p)) p = prev_editable(x, p);
        continue;
      }
      case kKeyBackspace:
        if (prev_editable(x, p) == p) continue;
        p = prev_editable(x, p);
        delete_at(x, p);
        continue;
      case kKeyDel: delete_at(x, p); continue;
      default: break;
    }
    if (key < ' ' || key > 255 || key == 127) continue;
    if (!editable(x, p) || (x.picture[p] == '9' && !isdigit(key))) {
      kit_beep();   // a full field, or not a digit
      continue;
    }
    x.work[p] = char(key);
    int np = next_editable(x, p);
    p = np == p ? x.len : np;   // past the last position: the field is full
  }
}

// A pick-list field: the list chooses, the field shows the choice.
Move pick(Form& f, Field& x, bool last) {
  draw(f, x, x.active, -1);
  int i = picklist_run(x.picklist);
  if (i < 0) return kAbandon;
  snprintf(x.work, sizeof x.work, "%-*.*s", x.len, x.len, picklist_text(x.picklist, i));
  draw(f, x, x.normal, -1);
  if (x.check) x.check(x.work);
  return last ? kEnd : kNext;
}

}  // namespace

int form_create(int window) {
  for (int i = 0; i < kMaxForms; i++) {
    if (fs.forms[i].used) continue;
    fs.forms[i] = Form{};
    fs.forms[i].used = true;
    fs.forms[i].window = window;
    return i;
  }
  return -1;
}

int field_define(int form, int row, int col, const char* picture, char* buffer, FieldCheck check,
                 const char* help, int picklist) {
  if (!valid(form) || fs.forms[form].count == kMaxFields) return -1;
  Form& f = fs.forms[form];
  Field& x = f.fields[f.count];
  x = Field{};
  x.row = row;
  x.col = col;
  snprintf(x.picture, sizeof x.picture, "%s", picture);
  x.len = int(strlen(x.picture));
  x.width = x.len;
  x.buffer = buffer;
  x.check = check;
  snprintf(x.help, sizeof x.help, "%s", help ? help : "");
  x.picklist = picklist;
  x.normal = kit_defaults.field;
  x.active = kit_defaults.field_active;
  return f.count++;
}

void field_set_attrs(int form, int field, int normal, int active) {
  if (!valid(form) || field < 0 || field >= fs.forms[form].count) return;
  fs.forms[form].fields[field].normal = normal;
  fs.forms[form].fields[field].active = active;
}

void field_set_width(int form, int field, int width) {
  if (!valid(form) || field < 0 || field >= fs.forms[form].count || width < 1) return;
  Field& x = fs.forms[form].fields[field];
  x.width = width < x.len ? width : x.len;
}

void field_set_cover(int form, int field, const char* text) {
  if (!valid(form) || field < 0 || field >= fs.forms[form].count) return;
  snprintf(fs.forms[form].fields[field].cover, kMaxFieldLen + 1, "%s", text);
}



int form_read(int form) {
  if (!valid(form) || fs.forms[form].count == 0) return 1;
  Form& f = fs.forms[form];
  for (int i = 0; i < f.count; i++) {
    Field& x = f.fields[i];
    snprintf(x.work, sizeof x.work, "%-*.*s", x.len, x.len, x.buffer);
    for (int p = 0; p < x.len; p++) {
      if (!editable(x, p)) x.work[p] = x.picture[p];
    }
    draw(f, x, x.normal, -1);
  }
  int i = 0;
  Move m = kStay;
  while (m != kEnd && m != kAbandon) {
    Field& x = f.fields[i];
    kit_help_line(x.help);
    bool last = i == f.count - 1;
    m = x.picklist >= 0 ? pick(f, x, last) : edit(f, x, last);
    draw(f, x, x.normal, -1);
    if (m == kNext) i = last ? 0 : i + 1;
    if (m == kPrev) i = i > 0 ? i - 1 : f.count - 1;
  }
  win_cursor_show(0);
  if (m == kAbandon) return 1;
  copy_back(f);
  return 0;
}

void form_accept_edits(int form) {
  if (valid(form)) copy_back(fs.forms[form]);
}

void form_close(int form) {
  if (valid(form)) fs.forms[form].used = false;
}

int date_check(const char* text) {
  int mm, dd, yy;
  if (strlen(text) < 8) return 1;
  bool blank = true;
  for (int i = 0; i < 8; i++) {
    if (i != 2 && i != 5 && text[i] != '0' && text[i] != ' ') blank = false;
  }
  if (blank) return 0;
  if (sscanf(text, "%2d/%2d/%2d", &mm, &dd, &yy) != 3) return 1;
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mm < 1 || mm > 12 || dd < 1 || dd > kDays[mm - 1]) return 1;
  if (mm == 2 && dd == 29 && yy % 4 != 0) return 1;
  return 0;
}

void form_reset() { fs = FormState{}; }
