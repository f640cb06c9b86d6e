// kit/menu.cpp
#include "kit/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kit/colours.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace {

constexpr uint8_t kSepLine = 196;

struct MenuItem {
  char text[64];
  char help[80];
  int hotkey;
  int kind;
  MenuAction action;
  int submenu;
  int16_t* toggle;
};

struct Menu {
  bool used;
  int row, col;
  char title[48];
  int style;
  MenuAttrs attrs;
  char help_topic[16];
  MenuItem items[kMaxMenuItems];
  int count;
  int current;
  int window;
  int parent;
};

struct MenuState {
  Menu menus[kMaxMenus];
  int count = 0;
  int running[kMaxMenus];   // stack of menus being run
  int depth = 0;
  MenuHook after_key = nullptr;
  MenuHook before_enter = nullptr;
};

MenuState ms;

bool valid(int m) { return m >= 0 && m < ms.count && ms.menus[m].used; }
bool is_bar(const Menu& m) { return (m.style & kMenuBar) != 0; }
bool has_toggles(const Menu& m) {
  for (int i = 0; i < m.count; i++) {
    if (m.items[i].kind & kItemToggle) return true;
  }
  return false;
}
bool shown(const MenuItem& it) { return (it.kind & kItemHidden) == 0; }
bool selectable(const MenuItem& it) {
  return shown(it) && (it.kind & (kItemSeparator | kItemInactive)) == 0;
}

int text_width(const Menu& m) {
  int w = 0;
  for (int i = 0; i < m.count; i++) {
    if (shown(m.items[i])) w = std::max<int>(w, int(strlen(m.items[i].text)));
  }
  return w;
}

// Layout: a bar puts its items two blanks apart after one blank of margin;
// a pull-down puts them one per row with a blank on each side (and the mark
// column when the menu holds toggles).
int bar_item_col(const Menu& m, int item) {
  int col = 1;
  for (int i = 0; i < item; i++) {
    if (shown(m.items[i])) col += int(strlen(m.items[i].text)) + 2;
  }
  return col;
}

int item_row(const Menu& m, int item) {
  int row = 0;
  for (int i = 0; i < item; i++) {
    if (shown(m.items[i])) row++;
  }
  return row;
}

void window_size(const Menu& m, int* rows, int* cols) {
  int f = (m.style & kMenuFrame) ? 2 : 0;
  int title = int(strlen(m.title));
  if (is_bar(m)) {
    int last = m.count;
    while (last > 0 && !shown(m.items[last - 1])) last--;
    *cols = (last > 0 ? bar_item_col(m, last) - 1 : 1) + 1 + f;
    *rows = 1 + f;
  } else {
    *cols = text_width(m) + 2 + (has_toggles(m) ? 1 : 0) + f;
    *rows = std::max(item_row(m, m.count), 1) + f;
  }
  if (*cols < title + f) *cols = title + f;
}

void draw_item(Menu& m, int i) {
  MenuItem& it = m.items[i];
  if (!shown(it) || m.window < 0) return;
  uint8_t attr = i == m.current ? m.attrs.selected : (it.kind & kItemInactive) ? m.attrs.inactive : m.attrs.item;
  if (is_bar(m)) {
    win_print_at(m.window, 0, bar_item_col(m, i), it.text, attr);
    return;
  }
  int row = item_row(m, i);
  int width = win_text_cols(m.window);
  char line[kMaxVirtualCols + 1];
  if (it.kind & kItemSeparator) {
    memset(line, char(kSepLine), size_t(width));
    line[width] = 0;
    win_print_at(m.window, row, 0, line, m.attrs.frame);
    return;
  }
  int n = 0;
  line[n++] = ' ';
  if (has_toggles(m)) line[n++] = (it.kind & kItemToggle) && it.toggle && *it.toggle ? char(kToggleMark) : ' ';
  for (const char* p = it.text; *p && n < width; p++) line[n++] = *p;
  while (n < width) line[n++] = ' ';
  line[n] = 0;
  win_print_at(m.window, row, 0, line, attr);
}

void draw_all(Menu& m) {
  for (int i = 0; i < m.count; i++) draw_item(m, i);
}

void show_help(const Menu& m) {
  if (m.current >= 0 && m.current < m.count) kit_help_line(m.items[m.current].help);
}

void select(Menu& m, int i) {
  int old = m.current;
  m.current = i;
  if (old >= 0 && old < m.count) draw_item(m, old);
  draw_item(m, i);
  show_help(m);
}

// The next selectable item after `from` in direction dir, wrapping; -1 none.
int step(const Menu& m, int from, int dir) {
  for (int n = 1; n <= m.count; n++) {
    int i = ((from + dir * n) % m.count + m.count) % m.count;
    if (selectable(m.items[i])) return i;
  }
  return -1;
}

int first_letter(const MenuItem& it) {
  for (const char* p = it.text; *p; p++) {
    if (*p != ' ') return toupper(uint8_t(*p));
  }
  return 0;
}

bool open_window(Menu& m) {
  int rows, cols;
  window_size(m, &rows, &cols);
  int top = m.row, left = m.col;
  if (top + rows > 25) top = std::max(0, 25 - rows);
  if (left + cols > 80) left = std::max(0, 80 - cols);
  int style = (m.style & kMenuFrame) ? kWinFrame : 0;
  m.window = win_open(top, left, top + rows - 1, left + cols - 1, m.title, style, 0, 0, 0, ' ');
  if (m.window < 0) return false;
  // The frame and the title take the menu's frame colour, the blank parts
  // the item colour.
  const MenuAttrs& a = m.attrs;
  win_set_colours(m.window, ColourSet{a.item, a.frame, a.frame, a.selected, a.item, a.selected});
  win_clear(m.window);
  win_show(m.window);
  return true;
}

int activate(int id, int i);

int run_loop(int id) {
  Menu& m = ms.menus[id];
  for (;;) {
    int key = kit_get_key();
    if (ms.after_key) {
      key = ms.after_key(key);
      if (key == kMenuLeave) return 1;
      if (key == 0) continue;
    }
    if (key == kKeyEnter && ms.before_enter) {
      key = ms.before_enter(key);
      if (key == kMenuLeave) return 1;
      if (key == 0) continue;
    }
    int next = is_bar(m) ? kKeyRight : kKeyDown, prev = is_bar(m) ? kKeyLeft : kKeyUp;
    if (key == kKeyEsc) return 0;
    if (m.count == 0) continue;
    if (key == next || key == prev) {
      int i = step(m, m.current, key == next ? 1 : -1);
      if (i >= 0) select(m, i);
      continue;
    }
    if (key == kKeyHome || key == kKeyEnd) {
      int i = step(m, key == kKeyHome ? -1 : 0, key == kKeyHome ? 1 : -1);
      if (i >= 0) select(m, i);
      continue;
    }
    if (key == kKeyEnter || (is_bar(m) && key == kKeyDown)) {
      if (m.current >= 0 && activate(id, m.current)) return 1;
      continue;
    }
    int hot = -1;
    for (int i = 0; i < m.count && hot < 0; i++) {
      if (m.items[i].hotkey == key && selectable(m.items[i])) hot = i;
    }
    if (hot >= 0) {
      select(m, hot);
      continue;
    }
    if (key > ' ' && key < 127) {
      int letter = toupper(key), found = -1, matches = 0;
      for (int n = 1; n <= m.count; n++) {
        int i = (m.current + n) % m.count;
        if (!selectable(m.items[i]) || first_letter(m.items[i]) != letter) continue;
        if (found < 0) found = i;
        matches++;
      }
      if (found < 0) continue;
      select(m, found);
      if (matches == 1 && activate(id, found)) return 1;
    }
  }
}

// Runs item i of menu id; true when the menu is to be left.
int activate(int id, int i) {
  Menu& m = ms.menus[id];
  MenuItem& it = m.items[i];
  if (!selectable(it)) return 0;
  if ((it.kind & kItemSubmenu) && valid(it.submenu)) {
    ms.menus[it.submenu].parent = id;
    menu_run(it.submenu);
    ms.menus[it.submenu].parent = -1;
    if (m.window >= 0) {
      draw_all(m);
      show_help(m);
    }
    return 0;
  }
  if ((it.kind & (kItemAction | kItemToggle)) == 0) return 0;
  bool hide = (it.kind & kItemHideMenu) != 0;
  if (hide) win_hide(m.window);
  int result = 0;
  if (it.action) {
    result = it.action(i);
  } else if ((it.kind & kItemToggle) && it.toggle) {
    *it.toggle = *it.toggle ? 0 : 1;
  }
  if (hide) win_show(m.window);
  // The help line is left alone: it may carry the action's message.
  if (m.window >= 0) {
    if ((result & kResultRedraw) || (it.kind & kItemRedraw) || (m.style & kMenuRedraw)) {
      draw_all(m);
    } else {
      draw_item(m, i);
    }
  }
  return (it.kind & kItemLeave) || (result & kResultLeave) ? 1 : 0;
}

}  // namespace

int menu_create(int row, int col, const char* title, int style, MenuAttrs attrs, const char* help_topic) {
  if (ms.count == kMaxMenus) return -1;
  int id = ms.count++;
  Menu& m = ms.menus[id];
  m = Menu{};
  m.used = true;
  m.row = row;
  m.col = col;
  snprintf(m.title, sizeof m.title, "%s", title ? title : "");
  m.style = style;
  m.attrs = attrs;
  snprintf(m.help_topic, sizeof m.help_topic, "%s", help_topic ? help_topic : "");
  m.current = -1;
  m.window = -1;
  m.parent = -1;
  return id;
}

int menu_item_add(int menu, const char* text, int hotkey, int kind, MenuAction action, int submenu,
                  int16_t* toggle, const char* help) {
  if (!valid(menu) || ms.menus[menu].count == kMaxMenuItems) return -1;
  Menu& m = ms.menus[menu];
  MenuItem& it = m.items[m.count];
  snprintf(it.text, sizeof it.text, "%s", text ? text : "");
  snprintf(it.help, sizeof it.help, "%s", help ? help : "");
  it.hotkey = hotkey;
  it.kind = kind;
  it.action = action;
  it.submenu = submenu;
  it.toggle = toggle;
  return m.count++;
}

void menu_item_remove(int menu, int item) {
  if (!valid(menu) || item < 0 || item >= ms.menus[menu].count) return;
  Menu& m = ms.menus[menu];
  for (int i = item; i + 1 < m.count; i++) m.items[i] = m.items[i + 1];
  m.count--;
  if (m.current >= m.count) m.current = -1;
}

void menu_item_set_help(int menu, int item, const char* help) {
  if (!valid(menu) || item < 0 || item >= ms.menus[menu].count) return;
  snprintf(ms.menus[menu].items[item].help, sizeof ms.menus[menu].items[item].help, "%s", help ? help : "");
}

void menu_set_title(int menu, const char* title) {
  if (!valid(menu)) return;
  snprintf(ms.menus[menu].title, sizeof ms.menus[menu].title, "%s", title ? title : "");
  if (ms.menus[menu].window >= 0) win_set_title(ms.menus[menu].window, ms.menus[menu].title);
}

void menu_move(int menu, int row, int col) {
  if (!valid(menu)) return;
  ms.menus[menu].row = row;
  ms.menus[menu].col = col;
}

int menu_run(int menu) {
  if (!valid(menu) || ms.depth == kMaxMenus) return 0;
  Menu& m = ms.menus[menu];
  if (!open_window(m)) return 0;
  if (m.current < 0 || m.current >= m.count || !selectable(m.items[m.current])) {
    m.current = m.count > 0 ? step(m, -1, 1) : -1;
  }
  draw_all(m);
  show_help(m);
  ms.running[ms.depth++] = menu;
  int r = run_loop(menu);
  ms.depth--;
  win_close(m.window);
  m.window = -1;
  return r;
}

void menu_set_hooks(MenuHook after_key, MenuHook before_enter) {
  ms.after_key = after_key;
  ms.before_enter = before_enter;
}

void menu_toggle_current() {
  int id = menu_running();
  if (id < 0) return;
  Menu& m = ms.menus[id];
  if (m.current < 0) return;
  int16_t* v = m.items[m.current].toggle;
  if (v) *v = *v ? 0 : 1;
}

int menu_running() { return ms.depth > 0 ? ms.running[ms.depth - 1] : -1; }
int menu_parent(int menu) { return valid(menu) ? ms.menus[menu].parent : -1; }
int menu_style(int menu) { return valid(menu) ? ms.menus[menu].style : 0; }
int menu_current_item(int menu) { return valid(menu) ? ms.menus[menu].current : -1; }
int menu_item_count(int menu) { return valid(menu) ? ms.menus[menu].count : 0; }

void menu_set_current(int menu, int item) {
  if (valid(menu) && item >= 0 && item < ms.menus[menu].count) ms.menus[menu].current = item;
}

namespace {
const MenuItem* item_of(int menu, int item) {
  if (!valid(menu) || item < 0 || item >= ms.menus[menu].count) return nullptr;
  return &ms.menus[menu].items[item];
}
}  // namespace

const char* menu_item_help(int menu, int item) { return item_of(menu, item) ? item_of(menu, item)->help : ""; }
int16_t* menu_item_toggle(int menu, int item) {
  return item_of(menu, item) ? item_of(menu, item)->toggle : nullptr;
}
int menu_row(int menu) { return valid(menu) ? ms.menus[menu].row : 0; }
int menu_col(int menu) { return valid(menu) ? ms.menus[menu].col : 0; }
int menu_window(int menu) { return valid(menu) ? ms.menus[menu].window : -1; }

void menus_raise() {
  for (int i = 0; i < ms.depth; i++) {
    int w = menu_window(ms.running[i]);
    if (w >= 0) win_show(w);
  }
}

void menu_reset() {
  for (Menu& m : ms.menus) m.used = false;
  ms.count = 0;
  ms.depth = 0;
  ms.after_key = ms.before_enter = nullptr;
}
