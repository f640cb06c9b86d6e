// shell/menu_actions.h -- the item actions that belong to the menus themselves.
#pragma once

int settings_action(int item);
int quit_action(int item);
int autologin_action(int item);
int realtime_action(int item);
int conference_action(int item);
int conference_main_area(int item);
int conference_sig_area(int item);
int purge_all_action(int item);
int zap_sent_action(int item);
int delete_received_action(int item);
