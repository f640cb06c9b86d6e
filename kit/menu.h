// kit/menu.h -- menu bars and pull-down menus.
//
// A menu is made once (menu_create, then menu_item_add for each item) and
// run as often as needed; its window exists only while it runs.  Arrows move
// the selection (Left/Right on a bar, Up/Down on a pull-down), a hot key
// moves to its item, a first letter moves to the next item that starts with
// it (and runs it when no other item does), Enter runs the item, Esc leaves.
// Two hooks see the keys first: the after-key hook every key, the
// before-Enter hook every Enter; each returns the key to act on, 0 when it
// used the key, or kMenuLeave to leave the running menu.
#pragma once
#include <cstdint>

constexpr int kMaxMenus = 32;
constexpr int kMaxMenuItems = 40;
constexpr int kMenuLeave = -1;

// Menu styles.
enum : int {
  kMenuBar = 0x0001,        // items side by side, two blanks apart
  kMenuPulldown = 0x0002,   // items one under another
  kMenuFrame = 0x0020,
  kMenuRedraw = 0x0100,     // every item redrawn after an action
};

// Item kinds.
enum : int {
  kItemInactive = 0x0001,
  kItemSeparator = 0x0002,
  kItemAction = 0x0004,
  kItemSubmenu = 0x0008,
  kItemLeave = 0x0010,      // the menu is left after the action
  kItemHidden = 0x0020,
  kItemHideMenu = 0x0040,   // the menu's window is hidden while the action runs
  kItemRedraw = 0x0100,     // every item redrawn after the action
  kItemToggle = 0x0200,     // shows a mark from its 16-bit variable
};

// Action results: 256 redraws every item, kResultLeave leaves the menu.
enum : int { kResultRedraw = 0x0100, kResultLeave = 0x0010 };

constexpr uint8_t kToggleMark = 175;

using MenuAction = int (*)(int item);
using MenuHook = int (*)(int key);

struct MenuAttrs {
  uint8_t item, selected, inactive, frame;
};

int menu_create(int row, int col, const char* title, int style, MenuAttrs attrs,
                const char* help_topic);   // -1 when no more menus can be made
int menu_item_add(int menu, const char* text, int hotkey, int kind, MenuAction action,
                  int submenu, int16_t* toggle, const char* help);   // item index or -1
void menu_item_remove(int menu, int item);
void menu_item_set_help(int menu, int item, const char* help);
void menu_set_title(int menu, const char* title);
void menu_move(int menu, int row, int col);

int menu_run(int menu);        // 0 left with Esc, 1 left by an item or a hook
void menu_set_hooks(MenuHook after_key, MenuHook before_enter);
void menu_toggle_current();    // flips the variable of the item being run

int menu_running();            // the innermost menu being run, -1 none
int menu_parent(int menu);     // the menu that opened it as a submenu, -1 none
int menu_style(int menu);
int menu_current_item(int menu);
void menu_set_current(int menu, int item);   // where the next run starts
int menu_item_count(int menu);
const char* menu_item_help(int menu, int item);
int16_t* menu_item_toggle(int menu, int item);
int menu_row(int menu);
int menu_col(int menu);
int menu_window(int menu);     // its window while it runs, else -1
// The windows of the menus being run back on top, the outermost first: for
// a caller that has shown a window of its own over them again.
void menus_raise();

void menu_reset();             // forgets every menu (tests)
