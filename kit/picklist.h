// kit/picklist.h -- pick lists: a framed list to choose one item from.
//
// A list is built once from a header text "row col shown first title"
// (screen row and column of its top-left corner, rows shown, the item
// highlighted first counted from 1, the title) and (text, value) pairs.
// It opens sized to its longest item and title, moved up or left when it
// would leave the screen; a list longer than the screen scrolls.  The
// previous and next keys move the highlight, Enter chooses, Esc cancels;
// other keys do nothing.
#pragma once

constexpr int kMaxPickLists = 8;
constexpr int kMaxPickItems = 32;
constexpr int kPickHeaderMax = 64;

struct PickItem {
  const char* text;
  const char* value;
};

int picklist_create(const char* header, const PickItem* items, int count);   // -1 failure
void picklist_set_items(int list, const PickItem* items, int count);   // a list that changes
void picklist_set_header(int list, const char* header);
const char* picklist_header(int list);
int picklist_find(int list, const char* text);   // 1-based position, 0 when absent
int picklist_count(int list);
const char* picklist_text(int list, int index);  // index 0-based
const char* picklist_value(int list, int index);
int picklist_run(int list);                     // index chosen (0-based), -1 cancelled
int picklist_last(int list);                    // what its last run answered
void picklist_set_keys(int prev, int next);

void picklist_reset();
