// kit/editor.cpp
#include "kit/editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace {

constexpr int kCtrlY = 25;
constexpr int kKeyCtrlHome = 256 + 0x77, kKeyCtrlEnd = 256 + 0x75;
constexpr int kKeyCtrlPgUp = 256 + 0x84, kKeyCtrlPgDn = 256 + 0x76;
constexpr int kKeyAltM = 256 + 0x32, kKeyAltC = 256 + 0x2E, kKeyAltX = 256 + 0x2D, kKeyAltP = 256 + 0x19;
constexpr int kTabWidth = 4;

struct Row {
  size_t start, end;   // [start, end) shown
  bool soft;
};

struct Editor {
  bool used = false;
  int window = -1;
  int mode = 0;
  std::vector<char> buf;   // the text and a final NUL
  size_t len = 0;
  size_t pos = 0;
  int top = 0;             // the first row shown
  int want_col = 0;        // the column Up and Down aim for
  EditorBeforeHook before = nullptr;
  EditorAfterHook after = nullptr;
  int marker_width = 0;    // columns of the cursor-row marker; 0 the whole row
  std::vector<Row> rows;
  long mark = -1;          // Alt-M: where the block begins; -1 none
  long mark_end = -1;      // the second Alt-M: where it ends
};

struct EditorState {
  Editor eds[kMaxEditors];
  int text_colour = -1, marker_colour = -1;
  std::string paste;       // what Alt-C and Alt-X took, for Alt-P in any editor
};

EditorState es;

bool valid(int e) { return e >= 0 && e < kMaxEditors && es.eds[e].used; }

// Cuts the text into shown rows.
void layout(Editor& e) {
  e.rows.clear();
  // A wrapped row leaves its last column for the cursor.
  size_t width = size_t(std::max(1, win_text_cols(e.window) - 1));
  bool wrap = (e.mode & kEditWrap) != 0;
  size_t s = 0, i = 0;
  while (i < e.len) {
    if (e.buf[i] == '\n') {
      e.rows.push_back({s, i, false});
      s = ++i;
      continue;
    }
    if (wrap && i - s == width) {
      if (e.buf[i] == ' ') {
        e.rows.push_back({s, i, true});
        s = ++i;
        continue;
      }
      size_t b = i;
      while (b > s && e.buf[b - 1] != ' ') b--;
      if (b > s) {
        e.rows.push_back({s, b - 1, true});   // the blank is where the row breaks
        s = i = b;
      } else {
        e.rows.push_back({s, i, true});
        s = i;
      }
      continue;
    }
    i++;
  }
  e.rows.push_back({s, e.len, false});
}

int row_of(const Editor& e, size_t pos) {
  int r = 0;
  for (int i = 1; i < int(e.rows.size()); i++) {
    if (e.rows[size_t(i)].start <= pos) r = i;
  }
  return r;
}

int col_of(const Editor& e, size_t pos) { return int(pos - e.rows[size_t(row_of(e, pos))].start); }

// The marked block, [mark, end) with end the second mark or the cursor.
void block_range(const Editor& e, size_t* from, size_t* to) {
  size_t a = size_t(e.mark), b = e.mark_end >= 0 ? size_t(e.mark_end) : e.pos;
  a = std::min(a, e.len);
  b = std::min(b, e.len);
  *from = std::min(a, b);
  *to = std::max(a, b);
}

void paint_block(const Editor& e, const Row& row, int y, int hoff, int cols) {
  size_t from, to;
  block_range(e, &from, &to);
  size_t s = std::max(from, row.start + size_t(hoff)), t = std::min(to, row.end);
  if (s >= t) return;
  int col = int(s - row.start) - hoff;
  int n = std::min(int(t - s), cols - col);
  if (n > 0) win_paint(e.window, y, col, n, kit_defaults.field);
}

void draw(Editor& e) {
  int rows = win_text_rows(e.window), cols = win_text_cols(e.window);
  int r = row_of(e, e.pos), c = col_of(e, e.pos);
  if (r < e.top) e.top = r;
  if (r >= e.top + rows) e.top = r - rows + 1;
  int hoff = c >= cols ? c - cols + 1 : 0;
  int text = es.text_colour, marker = es.marker_colour >= 0 ? es.marker_colour : text;
  std::vector<char> line(size_t(cols) + 1);
  for (int y = 0; y < rows; y++) {
    size_t ri = size_t(e.top + y);
    std::fill(line.begin(), line.end() - 1, ' ');
    line[size_t(cols)] = 0;
    if (ri < e.rows.size()) {
      const Row& row = e.rows[ri];
      for (size_t k = row.start + size_t(hoff), n = 0; k < row.end && n < size_t(cols); k++, n++) {
        line[n] = e.buf[k];
      }
    }
    bool cursor_row = (e.mode & kEditReadOnly) && int(ri) == r;
    win_print_at(e.window, y, 0, line.data(), text);
    if (cursor_row) win_paint(e.window, y, 0, e.marker_width > 0 ? std::min(e.marker_width, cols) : cols, marker);
    if (e.mark >= 0 && ri < e.rows.size()) paint_block(e, e.rows[ri], y, hoff, cols);
  }
  win_cursor_set(e.window, r - e.top, c - hoff);
}

bool full(const Editor& e, size_t more) { return e.len + more > e.buf.size() - 2; }

void buffer_full() { kit_message_box("ERROR", "Edit buffer is full"); }

bool insert_bytes(Editor& e, const char* text, size_t n) {
  if (full(e, n)) return false;
  memmove(&e.buf[e.pos + n], &e.buf[e.pos], e.len - e.pos + 1);
  memcpy(&e.buf[e.pos], text, n);
  e.len += n;
  e.pos += n;
  return true;
}

void delete_bytes(Editor& e, size_t at, size_t n) {
  if (at >= e.len) return;
  n = std::min(n, e.len - at);
  memmove(&e.buf[at], &e.buf[at + n], e.len - at - n + 1);
  e.len -= n;
  if (e.pos > at) e.pos = e.pos >= at + n ? e.pos - n : at;
}

void move_rows(Editor& e, int delta) {
  int r = std::clamp(row_of(e, e.pos) + delta, 0, int(e.rows.size()) - 1);
  const Row& row = e.rows[size_t(r)];
  e.pos = row.start + std::min(size_t(e.want_col), row.end - row.start);
}

void type(Editor& e, int key) {
  char ch = char(key);
  bool over = !(e.mode & kEditInsert) && e.pos < e.len && e.buf[e.pos] != '\n';
  if (over) {
    e.buf[e.pos++] = ch;
  } else if (!insert_bytes(e, &ch, 1)) {
    buffer_full();
  }
}

void enter(Editor& e) {
  if (e.mode & kEditInsert) {
    if (!insert_bytes(e, "\n", 1)) buffer_full();
    return;
  }
  const Row& row = e.rows[size_t(row_of(e, e.pos))];
  e.pos = row.end;
  if (e.pos < e.len) {
    e.pos++;   // past the line end
  } else if (!insert_bytes(e, "\n", 1)) {
    buffer_full();
  }
}

void delete_line(Editor& e) {
  size_t s = e.pos, t = e.pos;
  while (s > 0 && e.buf[s - 1] != '\n') s--;
  while (t < e.len && e.buf[t] != '\n') t++;
  delete_bytes(e, s, t - s + (t < e.len ? 1 : 0));
  e.pos = s;
}

void block_key(Editor& e, int key, bool editable) {
  if (key == kKeyAltM) {
    if (e.mark < 0 || e.mark_end >= 0) {
      e.mark = long(e.pos);
      e.mark_end = -1;
    } else {
      e.mark_end = long(e.pos);
    }
    return;
  }
  if (key == kKeyAltP) {
    if (editable && !insert_bytes(e, es.paste.data(), es.paste.size())) buffer_full();
    return;
  }
  if (e.mark < 0) return;
  size_t from, to;
  block_range(e, &from, &to);
  es.paste.assign(&e.buf[from], to - from);
  if (key == kKeyAltX && editable) delete_bytes(e, from, to - from);
  e.mark = e.mark_end = -1;
}

// F10: the paragraph from the cursor's line to the next empty line becomes
// one line, so that word wrap lays it out afresh.
void reformat(Editor& e) {
  size_t s = e.pos;
  while (s > 0 && e.buf[s - 1] != '\n') s--;
  size_t i = s;
  while (i < e.len) {
    if (e.buf[i] == '\n') {
      if (i + 1 >= e.len || e.buf[i + 1] == '\n') break;
      e.buf[i] = ' ';
    }
    i++;
  }
  e.pos = i;
}

// Acts on one key; returns false when the key ends the run.
bool act(Editor& e, int key) {
  bool editable = !(e.mode & kEditReadOnly);
  bool vertical = key == kKeyUp || key == kKeyDown || key == kKeyPgUp || key == kKeyPgDn;
  int page = std::max(1, win_text_rows(e.window) - 1);
  switch (key) {
    case kKeyEsc: return false;
    case kKeyLeft: if (e.pos > 0) e.pos--; break;
    case kKeyRight: if (e.pos < e.len) e.pos++; break;
    case kKeyUp: move_rows(e, -1); break;
    case kKeyDown: move_rows(e, 1); break;
    case kKeyPgUp: move_rows(e, -page); break;
    case kKeyPgDn: move_rows(e, page); break;
    case kKeyHome: e.pos = e.rows[size_t(row_of(e, e.pos))].start; break;
    case kKeyEnd: e.pos = e.rows[size_t(row_of(e, e.pos))].end; break;
    case kKeyCtrlHome: case kKeyCtrlPgUp: e.pos = 0; break;
    case kKeyCtrlEnd: case kKeyCtrlPgDn: e.pos = e.len; break;
    case kKeyAltM: case kKeyAltC: case kKeyAltX: case kKeyAltP: block_key(e, key, editable); break;
    case kKeyIns: e.mode ^= kEditInsert; break;
    default:
      if (!editable) break;
      if (key == kKeyEnter) enter(e);
      else if (key == kKeyBackspace && e.pos > 0) delete_bytes(e, e.pos - 1, 1);
      else if (key == kKeyDel) delete_bytes(e, e.pos, 1);
      else if (key == kCtrlY) delete_line(e);
      else if (key == kKeyF10) reformat(e);
      else if (key == kKeyTab) {
        int n = kTabWidth - col_of(e, e.pos) % kTabWidth;
        if (!insert_bytes(e, "    ", size_t(n))) buffer_full();
      } else if (key >= ' ' && key < 256 && key != 127) type(e, key);
      break;
  }
  layout(e);
  if (!vertical) e.want_col = col_of(e, e.pos);
  return true;
}

}  // namespace

int editor_open(int window, int buffer_size, int mode) {
  if (!win_is_open(window) || buffer_size < 2) return -1;
  for (int i = 0; i < kMaxEditors; i++) {
    Editor& e = es.eds[i];
    if (e.used) continue;
    e = Editor{};
    e.used = true;
    e.window = window;
    e.mode = mode;
    e.buf.assign(size_t(buffer_size) + 1, 0);
    layout(e);
    return i;
  }
  return -1;
}

void editor_close(int ed) {
  if (valid(ed)) es.eds[ed] = Editor{};
}

int editor_load(int ed, const char* text, size_t length) {
  if (!valid(ed)) return 1;
  Editor& e = es.eds[ed];
  e.len = e.pos = 0;
  e.top = e.want_col = 0;
  e.buf[0] = 0;
  int r = editor_insert(ed, text, length);
  e.pos = 0;
  layout(e);
  return r;
}

int editor_insert(int ed, const char* text, size_t length) {
  if (!valid(ed)) return 1;
  Editor& e = es.eds[ed];
  size_t room = e.buf.size() - 2 - e.len;
  size_t n = std::min(length, room);
  insert_bytes(e, text, n);
  layout(e);
  e.want_col = col_of(e, e.pos);
  return n < length ? 1 : 0;
}

int editor_run(int ed) {
  if (!valid(ed)) return kKeyEsc;
  Editor& e = es.eds[ed];
  win_cursor_show(1);
  int key = kKeyEsc;
  for (;;) {
    if (e.before) e.before(ed);
    draw(e);
    key = kit_get_key();
    if (e.after) {
      key = e.after(ed, key);
      if (key == kEditorLeave) break;
      if (key == 0) continue;
    }
    if (!act(e, key)) break;
  }
  win_cursor_show(0);
  return key;
}

int editor_key(int ed, int key) {
  if (!valid(ed)) return 0;
  Editor& e = es.eds[ed];
  bool go_on = act(e, key);
  draw(e);
  return go_on ? 1 : 0;
}

void editor_set_marker_width(int ed, int columns) {
  if (valid(ed)) es.eds[ed].marker_width = columns;
}

void editor_set_position(int ed, size_t offset) {
  if (!valid(ed)) return;
  Editor& e = es.eds[ed];
  e.pos = std::min(offset, e.len);
  e.want_col = col_of(e, e.pos);
}

size_t editor_position(int ed) { return valid(ed) ? es.eds[ed].pos : 0; }

void editor_set_hooks(int ed, EditorBeforeHook before, EditorAfterHook after) {
  if (!valid(ed)) return;
  es.eds[ed].before = before;
  es.eds[ed].after = after;
}

void editor_set_mode(int ed, int mode) {
  if (!valid(ed)) return;
  es.eds[ed].mode = mode;
  layout(es.eds[ed]);
}

int editor_mode(int ed) { return valid(ed) ? es.eds[ed].mode : 0; }
int editor_window(int ed) { return valid(ed) ? es.eds[ed].window : -1; }

void editor_redraw(int ed) {
  if (valid(ed)) draw(es.eds[ed]);
}

const char* editor_text(int ed) { return valid(ed) ? es.eds[ed].buf.data() : ""; }
size_t editor_length(int ed) { return valid(ed) ? es.eds[ed].len : 0; }
int editor_line(int ed) { return valid(ed) ? row_of(es.eds[ed], es.eds[ed].pos) + 1 : 0; }
int editor_column(int ed) { return valid(ed) ? col_of(es.eds[ed], es.eds[ed].pos) + 1 : 0; }
int editor_rows(int ed) { return valid(ed) ? int(es.eds[ed].rows.size()) : 0; }

size_t editor_row(int ed, int row, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = 0;
  if (!valid(ed) || row < 0 || row >= int(es.eds[ed].rows.size())) return 0;
  const Editor& e = es.eds[ed];
  const Row& r = e.rows[size_t(row)];
  size_t n = std::min(r.end - r.start, size - 1);
  memcpy(out, &e.buf[r.start], n);
  out[n] = 0;
  return n;
}

int editor_row_is_soft(int ed, int row) {
  if (!valid(ed) || row < 0 || row >= int(es.eds[ed].rows.size())) return 0;
  return es.eds[ed].rows[size_t(row)].soft ? 1 : 0;
}

void editor_set_colours(int text, int marker) {
  es.text_colour = text;
  es.marker_colour = marker;
}

void editor_get_colours(int* text, int* marker) {
  *text = es.text_colour;
  *marker = es.marker_colour;
}

void editor_paste_set(const char* text, size_t length) { es.paste.assign(text, length); }
const char* editor_paste_text() { return es.paste.c_str(); }

void editor_reset() {
  for (Editor& e : es.eds) e = Editor{};
  es.text_colour = es.marker_colour = -1;
  es.paste.clear();
}
