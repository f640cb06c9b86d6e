// kit/window.cpp
#include "kit/window.h"

#include <cstdio>
#include <cstring>

#include "kit/colours.h"
#include "kit/keys.h"
#include "platform/video.h"

namespace {

// Box-drawing characters of the PC character set.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHoriz = 196, kVert = 179;
constexpr uint8_t kDesktopAttr = 0x07;

struct Window {
  bool open;
  bool shown;
  int top, left, bottom, right;
  int style;
  int vrows, vcols;
  ColourSet colours;
  char fill;
  char title[81];
  VideoCell text[kMaxVirtualRows][kMaxVirtualCols];
};

struct WindowState {
  Window win[kMaxWindows];
  int order[kMaxWindows];   // open windows, bottom first
  int count = 0;
  int current = -1;
  int8_t owner[kVideoRows][kVideoCols];   // the shown window on top at each cell, -1 none
  WindowState() { memset(owner, -1, sizeof owner); }
};

WindowState ws;

bool valid(int w) { return w >= 0 && w < kMaxWindows && ws.win[w].open; }

int frame(const Window& x) { return (x.style & kWinFrame) ? 1 : 0; }

// What window w shows at screen cell (r, c), which lies inside it.
VideoCell cell_of(const Window& x, int r, int c) {
  int f = frame(x);
  int rr = r - x.top, cc = c - x.left;
  int height = x.bottom - x.top + 1, width = x.right - x.left + 1;
  if (f && (rr == 0 || rr == height - 1 || cc == 0 || cc == width - 1)) {
    uint8_t ch = kHoriz;
    if (cc == 0) ch = rr == 0 ? kTopLeft : rr == height - 1 ? kBottomLeft : kVert;
    else if (cc == width - 1) ch = rr == 0 ? kTopRight : rr == height - 1 ? kBottomRight : kVert;
    if (rr == 0 && x.title[0]) {
      int len = int(strlen(x.title));
      if (len > width - 2) len = width - 2;
      int start = (width - len) / 2;
      if (cc >= start && cc < start + len) return VideoCell{uint8_t(x.title[cc - start]), x.colours.title};
    }
    return VideoCell{ch, x.colours.frame};
  }
  int vr = rr - f, vc = cc - f;
  if (vr < x.vrows && vc < x.vcols) return x.text[vr][vc];
  return VideoCell{uint8_t(x.fill), x.colours.text};
}

void paint_cell(int r, int c) {
  int o = ws.owner[r][c];
  if (o < 0) {
    video_put(r, c, ' ', kDesktopAttr);
    return;
  }
  VideoCell v = cell_of(ws.win[o], r, c);
  video_put(r, c, v.ch, v.attr);
}

// Rebuilds the map of which window shows at each cell and repaints the cells
// that changed hands, and every cell of `also` (a window whose look changed).
void restack(int also) {
  int8_t old[kVideoRows][kVideoCols];
  memcpy(old, ws.owner, sizeof old);
  memset(ws.owner, -1, sizeof ws.owner);
  for (int i = 0; i < ws.count; i++) {
    const Window& x = ws.win[ws.order[i]];
    if (!x.shown) continue;
    for (int r = x.top; r <= x.bottom; r++) {
      if (r < 0 || r >= kVideoRows) continue;
      for (int c = x.left; c <= x.right; c++) {
        if (c >= 0 && c < kVideoCols) ws.owner[r][c] = int8_t(ws.order[i]);
      }
    }
  }
  for (int r = 0; r < kVideoRows; r++) {
    for (int c = 0; c < kVideoCols; c++) {
      if (ws.owner[r][c] != old[r][c] || (also >= 0 && ws.owner[r][c] == also)) paint_cell(r, c);
    }
  }
}

void to_top(int w) {
  int i = 0;
  while (i < ws.count && ws.order[i] != w) i++;
  if (i == ws.count) return;
  for (; i + 1 < ws.count; i++) ws.order[i] = ws.order[i + 1];
  ws.order[ws.count - 1] = w;
}

// Stores one cell of the virtual area and shows it when it is visible.
void put_text(int w, int vr, int vc, uint8_t ch, uint8_t attr) {
  Window& x = ws.win[w];
  if (vr < 0 || vc < 0 || vr >= x.vrows || vc >= x.vcols) return;
  x.text[vr][vc] = VideoCell{ch, attr};
  int f = frame(x);
  int r = x.top + f + vr, c = x.left + f + vc;
  if (r > x.bottom - f || c > x.right - f) return;
  if (r < 0 || r >= kVideoRows || c < 0 || c >= kVideoCols) return;
  if (ws.owner[r][c] == w) video_put(r, c, ch, attr);
}

int wrap_row(const Window& x, int row) { return row >= x.vrows ? row % x.vrows : row; }

uint8_t attr_or_own(const Window& x, int attr) { return attr < 0 ? x.colours.text : uint8_t(attr); }

}  // namespace

int win_open(int top, int left, int bottom, int right, const char* title, int style, int vrows,
             int vcols, int colour_set, char fill) {
  if (top > bottom || left > right || top < 0 || left < 0 || bottom >= kVideoRows || right >= kVideoCols) {
    return -1;
  }
  int w = 0;
  while (w < kMaxWindows && ws.win[w].open) w++;
  if (w == kMaxWindows) return -1;
  Window& x = ws.win[w];
  int f = (style & kWinFrame) ? 1 : 0;
  int rows = bottom - top + 1 - 2 * f, cols = right - left + 1 - 2 * f;
  if (rows < 1 || cols < 1) return -1;
  x.open = true;
  x.shown = false;
  x.top = top;
  x.left = left;
  x.bottom = bottom;
  x.right = right;
  x.style = style;
  x.vrows = vrows > 0 ? vrows : rows;
  x.vcols = vcols > 0 ? vcols : cols;
  if (x.vrows > kMaxVirtualRows) x.vrows = kMaxVirtualRows;
  if (x.vcols > kMaxVirtualCols) x.vcols = kMaxVirtualCols;
  x.colours = kit_colour_sets[colour_set >= 0 && colour_set < kColourSets ? colour_set : 0];
  x.fill = fill ? fill : ' ';
  snprintf(x.title, sizeof x.title, "%s", title ? title : "");
  for (int r = 0; r < x.vrows; r++) {
    for (int c = 0; c < x.vcols; c++) x.text[r][c] = VideoCell{uint8_t(x.fill), x.colours.text};
  }
  ws.order[ws.count++] = w;
  ws.current = w;
  if (style & kWinShown) win_show(w);
  return w;
}

void win_close(int w) {
  if (!valid(w)) return;
  ws.win[w].open = false;
  ws.win[w].shown = false;
  int j = 0;
  for (int i = 0; i < ws.count; i++) {
    if (ws.order[i] != w) ws.order[j++] = ws.order[i];
  }
  ws.count = j;
  if (ws.current == w) ws.current = ws.count > 0 ? ws.order[ws.count - 1] : -1;
  restack(-1);
}

void kit_close_all() {
  while (ws.count > 0) win_close(ws.order[ws.count - 1]);
}

void win_show(int w) {
  if (!valid(w)) return;
  ws.win[w].shown = true;
  to_top(w);
  restack(w);
}

void win_hide(int w) {
  if (!valid(w) || !ws.win[w].shown) return;
  ws.win[w].shown = false;
  restack(-1);
}

void win_select(int w) {
  if (valid(w)) ws.current = w;
}

int win_current() { return ws.current; }

void win_clear(int w) {
  if (!valid(w)) return;
  Window& x = ws.win[w];
  for (int r = 0; r < x.vrows; r++) {
    for (int c = 0; c < x.vcols; c++) put_text(w, r, c, uint8_t(x.fill), x.colours.text);
  }
}

int win_move_resize(int w, int top, int left, int bottom, int right) {
  if (!valid(w) || top > bottom || left > right || top < 0 || left < 0 || bottom >= kVideoRows ||
      right >= kVideoCols) {
    return 1;
  }
  Window& x = ws.win[w];
  x.top = top;
  x.left = left;
  x.bottom = bottom;
  x.right = right;
  restack(w);
  return 0;
}

void win_drag(int w) {
  struct Step {
    int key, top, left, bottom, right;
  };
  static constexpr Step kSteps[] = {
      {kKeyUp, -1, 0, -1, 0},   {kKeyDown, 1, 0, 1, 0},   {kKeyLeft, 0, -1, 0, -1}, {kKeyRight, 0, 1, 0, 1},
      {kKeyHome, 0, 0, 0, -1},  {kKeyEnd, 0, 0, 0, 1},    {kKeyPgUp, 0, 0, -1, 0},  {kKeyPgDn, 0, 0, 1, 0},
  };
  constexpr int kSmallest = 2;   // bottom - top and right - left at the least
  while (valid(w)) {
    int key = kit_get_key();
    if (key == kKeyEnter || key == kKeyEsc) return;
    const Step* step = nullptr;
    for (const Step& s : kSteps) {
      if (s.key == key) step = &s;
    }
    const Window& x = ws.win[w];
    int top = x.top, left = x.left, bottom = x.bottom, right = x.right;
    if (step) {
      top += step->top;
      left += step->left;
      bottom += step->bottom;
      right += step->right;
    }
    if (!step || bottom - top < kSmallest || right - left < kSmallest ||
        win_move_resize(w, top, left, bottom, right) != 0) {
      kit_beep();
    }
  }
}

void win_set_title(int w, const char* title) {
  if (!valid(w)) return;
  snprintf(ws.win[w].title, sizeof ws.win[w].title, "%s", title ? title : "");
  if (ws.win[w].shown) restack(w);
}

void win_set_colours(int w, const ColourSet& colours) {
  if (!valid(w)) return;
  ws.win[w].colours = colours;
  if (ws.win[w].shown) restack(w);
}

void win_print_at(int w, int row, int col, const char* text, int attr) {
  win_print_n(w, row, col, text, 1 << 30, attr);
}

void win_print_n(int w, int row, int col, const char* text, int count, int attr) {
  if (!valid(w) || row < 0 || col < 0) return;
  const Window& x = ws.win[w];
  row = wrap_row(x, row);
  uint8_t a = attr_or_own(x, attr);
  for (int i = 0; i < count && text[i] && col + i < x.vcols; i++) put_text(w, row, col + i, uint8_t(text[i]), a);
}

void win_print_coded(int w, int row, int col, const char* text) {
  if (!valid(w) || row < 0 || col < 0) return;
  const Window& x = ws.win[w];
  row = wrap_row(x, row);
  uint8_t a = x.colours.text;
  for (const char* p = text; *p; p++) {
    if (*p == '^' && p[1]) {
      p++;
      switch (*p) {
        case 'a': a = x.colours.highlight; continue;
        case 'n': a = x.colours.text; continue;
        case 'r': a = x.colours.reverse; continue;
        case 'b': a = x.colours.bright; continue;
        case '^': break;
        default: continue;
      }
    }
    put_text(w, row, col++, uint8_t(*p), a);
  }
}

void win_paint(int w, int row, int col, int count, int attr) {
  if (!valid(w) || row < 0 || col < 0) return;
  Window& x = ws.win[w];
  row = wrap_row(x, row);
  uint8_t a = attr_or_own(x, attr);
  for (int c = col; c < col + count && c < x.vcols; c++) put_text(w, row, c, x.text[row][c].ch, a);
}

void win_draw_hline(int w, int row, int col, int length, int attr) {
  if (!valid(w)) return;
  char line[kMaxVirtualCols + 1];
  if (length > kMaxVirtualCols) length = kMaxVirtualCols;
  memset(line, char(kHoriz), size_t(length > 0 ? length : 0));
  line[length > 0 ? length : 0] = 0;
  win_print_at(w, row, col, line, attr);
}

void win_draw_box(int w, int top, int left, int bottom, int right, int attr) {
  if (!valid(w) || bottom <= top || right <= left) return;
  win_draw_hline(w, top, left + 1, right - left - 1, attr);
  win_draw_hline(w, bottom, left + 1, right - left - 1, attr);
  const char tl[2] = {char(kTopLeft), 0}, tr[2] = {char(kTopRight), 0};
  const char bl[2] = {char(kBottomLeft), 0}, br[2] = {char(kBottomRight), 0};
  const char v[2] = {char(kVert), 0};
  win_print_at(w, top, left, tl, attr);
  win_print_at(w, top, right, tr, attr);
  win_print_at(w, bottom, left, bl, attr);
  win_print_at(w, bottom, right, br, attr);
  for (int r = top + 1; r < bottom; r++) {
    win_print_at(w, r, left, v, attr);
    win_print_at(w, r, right, v, attr);
  }
}

void win_cursor_set(int w, int row, int col) {
  if (!valid(w)) return;
  const Window& x = ws.win[w];
  int f = frame(x);
  video_set_cursor(x.top + f + wrap_row(x, row), x.left + f + col);
}

void win_cursor_show(int on) { video_set_cursor_shape(on ? 6 : kCursorHidden, 7); }

int win_is_open(int w) { return valid(w) ? 1 : 0; }
int win_is_shown(int w) { return valid(w) && ws.win[w].shown ? 1 : 0; }
int win_text_rows(int w) {
  return valid(w) ? ws.win[w].bottom - ws.win[w].top + 1 - 2 * frame(ws.win[w]) : 0;
}
int win_text_cols(int w) {
  return valid(w) ? ws.win[w].right - ws.win[w].left + 1 - 2 * frame(ws.win[w]) : 0;
}


void win_reset() {
  for (Window& x : ws.win) {
    x.open = false;
    x.shown = false;
  }
  ws.count = 0;
  ws.current = -1;
  memset(ws.owner, -1, sizeof ws.owner);
}
