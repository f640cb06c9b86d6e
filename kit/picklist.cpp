// kit/picklist.cpp
#include "kit/picklist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/colours.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace {

struct PickList {
  char header[kPickHeaderMax];
  PickItem items[kMaxPickItems];
  int count;
  int last;   // the answer of the last run
};

constexpr int kScreenRows = 25;
constexpr int kMaxShown = kScreenRows - 2;   // with the frame, the whole screen

struct PickState {
  PickList lists[kMaxPickLists];
  int count = 0;
  int prev_key = kKeyUp, next_key = kKeyDown;
};

PickState pk;

bool valid(int l) { return l >= 0 && l < pk.count; }

struct Header {
  int row, col, shown, first;
  const char* title;
};

Header parse(const char* h) {
  Header x{0, 0, 1, 1, ""};
  char* end;
  const char* p = h;
  int* fields[4] = {&x.row, &x.col, &x.shown, &x.first};
  for (int* f : fields) {
    *f = int(strtol(p, &end, 10));
    p = end;
  }
  while (*p == ' ') p++;
  x.title = p;
  return x;
}

void draw(const PickList& l, int w, int top, int current, uint8_t normal, uint8_t bar) {
  int rows = win_text_rows(w), cols = win_text_cols(w);
  char line[kMaxVirtualCols + 1];
  for (int r = 0; r < rows; r++) {
    int i = top + r;
    const char* text = i < l.count ? l.items[i].text : "";
    snprintf(line, sizeof line, " %-*.*s", cols - 1, cols - 1, text);
    win_print_at(w, r, 0, line, i == current ? bar : normal);
  }
}

}  // namespace

int picklist_create(const char* header, const PickItem* items, int count) {
  if (pk.count == kMaxPickLists || count > kMaxPickItems) return -1;
  PickList& l = pk.lists[pk.count];
  snprintf(l.header, sizeof l.header, "%s", header);
  for (int i = 0; i < count; i++) l.items[i] = items[i];
  l.count = count;
  l.last = -1;
  return pk.count++;
}

void picklist_set_items(int list, const PickItem* items, int count) {
  if (!valid(list) || count < 0 || count > kMaxPickItems) return;
  PickList& l = pk.lists[list];
  for (int i = 0; i < count; i++) l.items[i] = items[i];
  l.count = count;
}

void picklist_set_header(int list, const char* header) {
  if (valid(list)) snprintf(pk.lists[list].header, kPickHeaderMax, "%s", header);
}

const char* picklist_header(int list) { return valid(list) ? pk.lists[list].header : ""; }

int picklist_find(int list, const char* text) {
  if (!valid(list)) return 0;
  for (int i = 0; i < pk.lists[list].count; i++) {
    if (strcmp(pk.lists[list].items[i].text, text) == 0) return i + 1;
  }
  return 0;
}

int picklist_count(int list) { return valid(list) ? pk.lists[list].count : 0; }
const char* picklist_text(int list, int i) {
  return valid(list) && i >= 0 && i < pk.lists[list].count ? pk.lists[list].items[i].text : "";
}
const char* picklist_value(int list, int i) {
  return valid(list) && i >= 0 && i < pk.lists[list].count ? pk.lists[list].items[i].value : "";
}

void picklist_set_keys(int prev, int next) {
  pk.prev_key = prev;
  pk.next_key = next;
}

int picklist_last(int list) { return valid(list) ? pk.lists[list].last : -1; }

int picklist_run(int list) {
  if (!valid(list)) return -1;
  PickList& l = pk.lists[list];
  l.last = -1;
  if (l.count == 0) return -1;
  Header h = parse(l.header);
  int width = int(strlen(h.title));
  for (int i = 0; i < l.count; i++) width = std::max(width, int(strlen(l.items[i].text)) + 2);
  int shown = std::clamp(h.shown, 1, std::min(l.count, kMaxShown));
  int rows = shown + 2, cols = width + 2;
  int top = std::clamp(h.row, 0, kScreenRows - rows);
  int left = std::clamp(h.col, 0, 80 - cols);
  int w = win_open(top, left, top + rows - 1, left + cols - 1, h.title, kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (w < 0) return -1;
  const ColourSet& cs = kit_colour_sets[1];
  uint8_t normal = cs.text, bar = kit_defaults.field;
  int current = std::clamp(h.first - 1, 0, l.count - 1);
  int first_row = std::clamp(current - shown + 1, 0, l.count - shown);
  int chosen = -1;
  for (;;) {
    if (current < first_row) first_row = current;
    if (current >= first_row + shown) first_row = current - shown + 1;
    draw(l, w, first_row, current, normal, bar);
    int key = kit_get_key();
    if (key == kKeyEsc) break;
    if (key == kKeyEnter) {
      chosen = current;
      break;
    }
    if (key == pk.next_key && current + 1 < l.count) current++;
    if (key == pk.prev_key && current > 0) current--;
  }
  win_close(w);
  l.last = chosen;
  return chosen;
}

void picklist_reset() { pk = PickState{}; }
