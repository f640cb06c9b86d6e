// shell/menus.cpp -- the menu tree: its menus and their items.
//
// Every item is a row of a table: its menu, text, hot key, help and the
// action it runs.
#include "shell/menus.h"

#include <cstddef>

#include "core/app.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "shell/dialogs.h"
#include "shell/lists.h"
#include "shell/mail_desk.h"
#include "shell/import_menu.h"
#include "shell/menu_actions.h"
#include "shell/reader_items.h"
#include "shell/schedule.h"
#include "shell/sig_menu.h"
#include "shell/sig_options.h"
#include "shell/sig_topics.h"
#include "shell/sig_utilities.h"
#include "shell/toggles.h"
#include "shell/utilities.h"
#include "terminal/conference.h"

ShellMenus shell_menus;

namespace {

constexpr int kBar = kMenuBar | kMenuFrame | kMenuRedraw;   // 289
constexpr int kPull = kMenuPulldown | kMenuFrame;           // 34
constexpr MenuAttrs kPullAttrs = {15, 0x70, 0x13, 0x17};
constexpr MenuAttrs kBarAttrs = {15, 0x70, 0x13, 7};
constexpr const char* kNoHelp = "NO HELP";
constexpr const char* k21Blanks = "                     ";

struct MenuSpec {
  int ShellMenus::*id;
  int row, col;
  const char* title;
  int style;
};

// Made in this order; the SIGS pull-down's row is set when it is filled.
constexpr MenuSpec kMenus[] = {
    {&ShellMenus::main_bar, 5, 11, "", kBar},
    {&ShellMenus::comms, 7, 22, "", kPull},
    {&ShellMenus::email, 7, 49, "", kPull},
    {&ShellMenus::sig_menu, 2, 48, k21Blanks, kPull},
    {&ShellMenus::utilities, 7, 38, "", kPull},
    {&ShellMenus::import_options, 10, 34, "Import Options", kPull},
    {&ShellMenus::protocols, 9, 19, "", kPull},
    {&ShellMenus::sig_options, 8, 13, k21Blanks, kPull},
    {&ShellMenus::sig_edit, 12, 25, "SIG Edit Options", kPull},
    {&ShellMenus::download_options, 14, 11, "Message Download Options", kPull},
    {&ShellMenus::conference, 14, 11, "Conference Area Selector", kPull},
    {&ShellMenus::db_search, 14, 39, "  Database SEARCH Options  ", kPull},
    {&ShellMenus::forum_search, 8, 39, "  Forum SEARCH Options  ", kPull},
    {&ShellMenus::broadcast, 8, 33, "  Broadcast Menu  ", kPull},
    {&ShellMenus::yes_no_download, 9, 34, "", kBar},
    {&ShellMenus::ok_bar, -1, -1, nullptr, 0},     // the shared bars of the dialogs
    {&ShellMenus::sigs, 7, 56, "", kPull},
    {&ShellMenus::yes_no, -1, -1, nullptr, 0},
};

struct ItemSpec {
  int ShellMenus::*menu;
  const char* text;
  int hotkey;
  int kind;
  MenuAction action;
  int ShellMenus::*submenu;
  int16_t* toggle;
  const char* help;
};

SessionSwitches& sw = session_switches;

const ItemSpec kItems[] = {
    // The bar.
    {&ShellMenus::main_bar, "Settings", 0, 196, settings_action, nullptr, nullptr, " Basic Session Defaults"},
    {&ShellMenus::main_bar, "Communications", 0, 8, nullptr, &ShellMenus::comms, nullptr,
     " Session Options & Controls ([F1] to Autodial)"},
    {&ShellMenus::main_bar, "Utilities", 0, 8, nullptr, &ShellMenus::utilities, nullptr,
     " DOS Shell, Modem Window, Session Viewer"},
    {&ShellMenus::main_bar, "Email", 0, 8, nullptr, &ShellMenus::email, nullptr,
     " Email, FAX, and Private File Transfers"},
    {&ShellMenus::main_bar, "SIGS", 0, 8, nullptr, &ShellMenus::sigs, nullptr, nullptr},
    {&ShellMenus::main_bar, "Quit", 0, 4, quit_action, nullptr, nullptr, " Exit to DOS"},

    // Communications.
    {&ShellMenus::comms, "AutoLogin                 [F1]", kKeyF1, 4, autologin_action, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "\"Real Time\" Session       [F2]", kKeyF2, 4, realtime_action, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "Schedule Delayed Session  [F3]", kKeyF3, 4, schedule_action, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "Conference                [F4]", kKeyF4, 4, conference_action, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "File Transfer Protocols...", 0, 8, nullptr, &ShellMenus::protocols, nullptr, nullptr},
    {&ShellMenus::comms, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "Email Master Switch", 0, 512, master_switch_toggle, nullptr, &sw.email_master,
     "Press RETURN to Toggle"},
    {&ShellMenus::comms, "OK to Send New Mail", 0, 512, master_switch_toggle, nullptr, &sw.send_mail, nullptr},
    {&ShellMenus::comms, "OK to Retrieve New Mail", 0, 512, master_switch_toggle, nullptr, &sw.retrieve_mail, nullptr},
    {&ShellMenus::comms, "Clear Mailbox of Old Mail", 0, 512, master_switch_toggle, nullptr, &sw.clear_mailbox, nullptr},
    {&ShellMenus::comms, "SIG Master Switch", 0, 512, master_switch_toggle, nullptr, &sw.sig_master,
     "Press RETURN to Toggle"},
    {&ShellMenus::comms, "OK to Post New SIG Messages", 0, 512, master_switch_toggle, nullptr, &sw.post_sig_messages,
     nullptr},
    {&ShellMenus::comms, "OK to Get New SIG Messages", 0, 512, master_switch_toggle, nullptr, &sw.get_sig_messages,
     nullptr},
    {&ShellMenus::comms, "OK to AutoPrint Session Log", 0, 512, autoprint_toggle, nullptr, &sw.autoprint, nullptr},
    {&ShellMenus::comms, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::comms, "SIG Controls...", 0, 260, sig_controls_action, nullptr, nullptr, nullptr},

    // File Transfer Protocols.
    {&ShellMenus::protocols, "Xmodem ", 0, 512, protocol_choice, nullptr, &protocol_marks[1], nullptr},
    {&ShellMenus::protocols, "Ymodem/Xmodem1K ", 0, 512, protocol_choice, nullptr, &protocol_marks[2], nullptr},
    {&ShellMenus::protocols, "Ymodem-Batch ", 0, 512, protocol_choice, nullptr, &protocol_marks[5], nullptr},
    {&ShellMenus::protocols, "Zmodem ", 0, 512, protocol_choice, nullptr, &protocol_marks[4], nullptr},

    // Conference Area Selector.
    {&ShellMenus::conference, "MAIN Menu Conference Area", 0, 20, conference_main_area, nullptr, nullptr, nullptr},
    {&ShellMenus::conference, "SIG Conference Area", 0, 20, conference_sig_area, nullptr, nullptr, nullptr},

    // Utilities.
    {&ShellMenus::utilities, "DOS Shell", 0, 196, dos_shell_action, nullptr, nullptr, "Temporary exit to DOS"},
    {&ShellMenus::utilities, "View Last Session File", 0, 4, view_session_action, nullptr, nullptr, "Review results of most recent login"},
    {&ShellMenus::utilities, "Modem Window", 0, 4, modem_window_action, nullptr, nullptr, "Direct Modem Access Window"},
    {&ShellMenus::utilities, "Import Message File...", 0, 8, nullptr, &ShellMenus::import_options, nullptr,
     "Import Text File of Mail or SIG Messages"},
    {&ShellMenus::utilities, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::utilities, "Display Session Log", 0, 4, view_log_action, nullptr, nullptr, "Display a list of session logoff times"},
    {&ShellMenus::utilities, "Calculate Monthly Usage", 0, 4, monthly_usage_action, nullptr, nullptr,
     "Total session minutes for a specified month"},
    {&ShellMenus::utilities, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::utilities, "Add New SIG", 0, 4, add_sig_action, nullptr, nullptr, nullptr},
    {&ShellMenus::utilities, "Edit SIG...", 0, 8, nullptr, &ShellMenus::sig_edit, nullptr, nullptr},
    {&ShellMenus::utilities, "Delete SIG", 0, 4, delete_sig_action, nullptr, nullptr, nullptr},
    {&ShellMenus::utilities, "Zero Message Counter", 0, 4, zero_counter_action, nullptr, nullptr, nullptr},

    // Import Options.
    {&ShellMenus::import_options, "Email Messages", 0, 4, import_file_action, nullptr, nullptr, "Import EMAIL Messages"},
    {&ShellMenus::import_options, "Forum Messages", 0, 4, import_file_action, nullptr, nullptr, "Import FORUM Messages"},
    {&ShellMenus::import_options, "Database Files", 0, 4, import_file_action, nullptr, nullptr, "Import DATABASE Catalogs"},

    // SIG Edit Options.
    {&ShellMenus::sig_edit, "Edit SIG Name", 0, 4, edit_sig_name_action, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_edit, "Edit SIG Topic", 0, 4, edit_sig_topic_action, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_edit, "Delete SIG Topic", 0, 4, delete_sig_topic_action, nullptr, nullptr, nullptr},

    // Email.
    {&ShellMenus::email, "READ NEW Messages", 0, 4, read_new_action, nullptr, nullptr, "Read NEW MAIL Messages"},
    {&ShellMenus::email, "BROWSE Mailbox", 0, 4, browse_action, nullptr, nullptr, "Read ALL MAIL Messages"},
    {&ShellMenus::email, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::email, "CREATE NEW Message", 0, 4, create_mail_action, nullptr, nullptr, "Create new MAIL Message"},
    {&ShellMenus::email, "Message BROADCAST", 0, 8, nullptr, &ShellMenus::broadcast, nullptr,
     "Send MAIL message to a LIST of people"},
    {&ShellMenus::email, "INTERNET (Send)", 0, 4, internet_mail_action, nullptr, nullptr, "Create new INTERNET Message"},
    {&ShellMenus::email, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::email, "SCAN ALL Messages", 0, 4, scan_all_action, nullptr, nullptr, "Scan entire mailbox"},
    {&ShellMenus::email, "NEW Message SCAN", 0, 4, scan_new_action, nullptr, nullptr, "Scan mailbox for NEW (Unread) Email Messages"},
    {&ShellMenus::email, "EDIT/SCAN UNSENT Messages", 0, 4, scan_unsent_action, nullptr, nullptr,
     "Review or edit messages waiting to be sent"},
    {&ShellMenus::email, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::email, "PURGE ALL Messages", 0, 4, purge_all_action, nullptr, nullptr, "Delete ALL Messages"},
    {&ShellMenus::email, "ZAP ALL SENT Messages", 0, 4, zap_sent_action, nullptr, nullptr,
     "Delete only those messages you have SENT"},
    {&ShellMenus::email, "DELETE ALL RECEIVED Messages", 0, 4, delete_received_action, nullptr, nullptr,
     "Delete only those messages you have RECEIVED"},

    // Broadcast.
    {&ShellMenus::broadcast, "CREATE New List", 0, 4, list_create_action, nullptr, nullptr, "Create New Distribution List"},
    {&ShellMenus::broadcast, "EDIT Old List", 0, 4, list_edit_action, nullptr, nullptr, "Edit Distribution List"},
    {&ShellMenus::broadcast, "SEND to List", 0, 4, list_send_action, nullptr, nullptr, "Send MAIL message to Distribution List"},
    {&ShellMenus::broadcast, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::broadcast, "DELETE List", 0, 4, list_delete_action, nullptr, nullptr, "Delete a Distribution List"},

    // The SIG menu.
    {&ShellMenus::sig_menu, "READ From Last Marker", 0, 4, read_marker_action, nullptr, nullptr,
     "Start reading from High Marker "},
    {&ShellMenus::sig_menu, "GIMME My NEW Messages", 0, 4, my_new_messages_action, nullptr, nullptr,
     "Get YOUR new messages only"},
    {&ShellMenus::sig_menu, "SCAN All Forum Messages", 0, 4, scan_forum_action, nullptr, nullptr,
     "Browse from the top of the file"},
    {&ShellMenus::sig_menu, "REVERSE SCAN", 0, 4, reverse_scan_action, nullptr, nullptr,
     "Browse in reverse from the bottom of the file"},
    {&ShellMenus::sig_menu, "THREAD Summary", 0, 4, thread_summary_action, nullptr, nullptr,
     "Summarize all \"Threads\""},
    {&ShellMenus::sig_menu, "JUMP to...", 0, 4, jump_action, nullptr, nullptr,
     "Position file to a specified message number"},
    {&ShellMenus::sig_menu, "FORUM Search...", 0, 8, nullptr, &ShellMenus::forum_search, nullptr, "Search by keyword"},
    {&ShellMenus::sig_menu, "RESET File Pointer (Disk)", 0, 4, high_marker_action, nullptr, nullptr,
     "This pointer determines what is \"NEW\""},
    {&ShellMenus::sig_menu, "CREATE New Forum Message", 0, 4, forum_message_action, nullptr, nullptr,
     "Add a New Message to the Forum"},
    {&ShellMenus::sig_menu, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_menu, "BROWSE Database", 0, 4, browse_database_action, nullptr, nullptr,
     "Browse from top, limited by memory"},
    {&ShellMenus::sig_menu, "NEW File Scan", 0, 4, new_files_action, nullptr, nullptr,
     "Scan for New (Unread) Files"},
    {&ShellMenus::sig_menu, "SEARCH Database...", 0, 8, nullptr, &ShellMenus::db_search, nullptr, "Search by Keyword"},
    {&ShellMenus::sig_menu, "FILE Upload To Database", 0, 4, file_upload_action, nullptr, nullptr,
     "Database Upload Utility"},
    {&ShellMenus::sig_menu, "UPDATE Database Catalog", 0, 4, update_catalog_action, nullptr, nullptr,
     "Download new file descriptions"},
    {&ShellMenus::sig_menu, "DOWNLOADS Pending", 0, 4, downloads_pending_action, nullptr, nullptr, "Scan files waiting for download"},
    {&ShellMenus::sig_menu, "PENDING Uploads", 0, 4, pending_uploads_action, nullptr, nullptr, "Scan files waiting for upload"},
    {&ShellMenus::sig_menu, "EXPLICIT File Download", 0, 4, explicit_download_action, nullptr, nullptr,
     "Requires that you know the file name and topic"},
    {&ShellMenus::sig_menu, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_menu, "OPTIONS, DEFAULTS, & CONTROLS", 0, 4, sig_options_action, nullptr, nullptr,
     "Set SIG Defaults"},

    // Forum and database searches.
    {&ShellMenus::forum_search, "KEYWORD Search", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::forum_search, "Sort by TOPIC", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::forum_search, "DATE Search", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::forum_search, "TO ID Search", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::forum_search, "FROM ID Search  ", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::forum_search, "List by THREAD  ", 0, 20, forum_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::db_search, "KEYWORD Search  ", 0, 20, database_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::db_search, "Sort by TOPIC", 0, 20, database_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::db_search, "DATE Search", 0, 20, database_search_action, nullptr, nullptr, nullptr},
    {&ShellMenus::db_search, "AUTHOR Search", 0, 20, database_search_action, nullptr, nullptr, nullptr},

    // SIG options.
    {&ShellMenus::sig_options, "Scheduled", 0, 512, sig_option_toggle, nullptr, &sig_options[1], nullptr},
    {&ShellMenus::sig_options, "Retrieve New Messages", 0, 512, sig_option_toggle, nullptr, &sig_options[2], nullptr},
    {&ShellMenus::sig_options, "Post New Messages", 0, 512, sig_option_toggle, nullptr, &sig_options[3], nullptr},
    {&ShellMenus::sig_options, "Download Database Files", 0, 512, sig_option_toggle, nullptr, &sig_options[4], nullptr},
    {&ShellMenus::sig_options, "Upload Database Files", 0, 512, sig_option_toggle, nullptr, &sig_options[5], nullptr},
    {&ShellMenus::sig_options, "Update Database Catalog...", 0, 512, sig_option_toggle, nullptr,
     &sig_options[kOptionCatalog], nullptr},
    {&ShellMenus::sig_options, "Update Topic List", 0, 512, sig_option_toggle, nullptr, &sig_options[7],
     "Don't use this unless there have been online changes"},
    {&ShellMenus::sig_options, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_options, "Select Message Download Method...", 0, 768, download_method_action, nullptr,
     &sig_options[kOptionMethod], nullptr},
    {&ShellMenus::sig_options, "Change Topic Defaults...", 0, 768, topic_defaults_action, nullptr,
     &sig_options[kOptionTopicDefaults], nullptr},
    {&ShellMenus::sig_options, "Auxiliary Command Script", 0, 768, aux_script_action, nullptr,
     &sig_options[kOptionAuxScript], nullptr},
    {&ShellMenus::sig_options, "", 0, 2, nullptr, nullptr, nullptr, nullptr},
    {&ShellMenus::sig_options, "Re-Set Menu Location...", 0, 4, menu_location_action, nullptr, nullptr, nullptr},

    // Message Download Options.
    {&ShellMenus::download_options, "Read SINCE a specified date", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},
    {&ShellMenus::download_options, "Read FROM a specified number", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},
    {&ShellMenus::download_options, "Read a specified RANGE of messages", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},
    {&ShellMenus::download_options, "Read only messages WAITING for you", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},
    {&ShellMenus::download_options, "Read NEW messages in THREAD order", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},
    {&ShellMenus::download_options, "Restore DEFAULTS", 0, 20, download_choice_action, nullptr, nullptr,
     nullptr},

    // Yes/No with the download choice.
    {&ShellMenus::yes_no_download, "Yes", 0, 4, download_yes_action, nullptr, nullptr, nullptr},
    {&ShellMenus::yes_no_download, "No", 0, 136, nullptr, &ShellMenus::download_options, nullptr, nullptr},
};

struct TreeState {
  int sigs_title = -1;   // the bar's "SIGS" item
};

TreeState tree;

}  // namespace

void sigs_menu_rebuild() {
  menu_item_set_help(shell_menus.main_bar, tree.sigs_title,
                     cfg->SigCount > 0 ? " SIGS Forums & Databases" : " Select UTILITIES to install new SIGS");
  int m = shell_menus.sigs;
  while (menu_item_count(m) > 0) menu_item_remove(m, menu_item_count(m) - 1);
  int n = cfg->SigCount < 0 ? 0 : cfg->SigCount > kMaxSigs ? kMaxSigs : cfg->SigCount;
  for (int i = 0; i < n; i++) menu_item_add(m, cfg->SigName[i], 0, 4, sig_item_action, -1, nullptr, nullptr);
  int row = n < 17 ? 7 : 20 - n;
  menu_move(m, row < 0 ? 0 : row, 56);
}

void menu_tree_reset() {
  shell_menus = ShellMenus{};
  tree = TreeState{};
  app.conference_area = 0;
  conference_reset();
  protocol_marks_set(0);
  for (int16_t& v : sig_options) v = 0;
  menu_filter_reset();
}

void menu_tree_build() {
  for (const MenuSpec& s : kMenus) {
    if (s.id == &ShellMenus::ok_bar) {
      shell_menus.ok_bar = dialog_ok_bar_create();
    } else if (s.id == &ShellMenus::yes_no) {
      shell_menus.yes_no = dialog_yes_no_bar_create();
    } else {
      shell_menus.*s.id = menu_create(s.row, s.col, s.title, s.style, s.style == kBar ? kBarAttrs : kPullAttrs, kNoHelp);
    }
  }
  for (const ItemSpec& it : kItems) {
    int i = menu_item_add(shell_menus.*it.menu, it.text, it.hotkey, it.kind, it.action,
                          it.submenu ? shell_menus.*it.submenu : -1, it.toggle, it.help);
    if (it.submenu == &ShellMenus::sigs) tree.sigs_title = i;
  }
  sigs_menu_rebuild();
  session_switches_load();
  protocol_marks_set(cfg->Protocol);
  conference_menu_build();
}
