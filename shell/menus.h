// shell/menus.h -- the main menu tree, its key filter and the orderly exit.
//
// The tree is built once at start-up, after the settings and the SIG table
// are loaded.  The main loop runs the bar through main_menu_run(); an item's
// action runs inside that call and leaves its results in the run-time flags
// (core/app.h: a session request) and in settings_dirty.
#pragma once
#include <cstdint>

// Every menu of the tree, in the order they are made.
struct ShellMenus {
  int main_bar, comms, email, sig_menu, utilities, import_options, protocols, sig_options,
      sig_edit, download_options, conference, db_search, forum_search, broadcast,
      yes_no_download, ok_bar, sigs, yes_no;
};
extern ShellMenus shell_menus;

void menu_tree_build();
void protocol_marks_reset();   // after the first-time set-up: Zmodem marked
void main_menu_run();      // the bar once, with the key filter installed
[[noreturn]] void shell_quit();   // saves when dirty (not after an abandoned first run),
                                  // closes everything, restores the terminal, exit code 0

// The global Alt-key commands of the online modes: returns 1 when it used the key.
void menus_set_hot_key_handler(int (*handler)(int key));

// The key filter of the menus (installed by main_menu_run; exposed for tests).
int menu_key_filter(int key);

void menu_tree_reset();   // the tree's numbers, switches and the filter back to start (tests)
void menu_filter_reset();

// The SIGS pull-down's items, and the help line of its title on the bar,
// follow the SIG table (after a SIG is added, renamed or removed).
void sigs_menu_rebuild();
