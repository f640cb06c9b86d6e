// shell/settings_dialog.h -- the DEFAULT SETTINGS dialog, its pick lists and
// the SIG menu-location dialog.
#pragma once

void settings_picklists_create();   // Connect Via, Baud Rates, Menu Location
int settings_picklist_connect();
int settings_picklist_baud();
int settings_picklist_location();

// The session defaults; first_time is the start-up's set-up of a new file.
// Sets settings_dirty (and clears first_run_state) when values are stored.
void settings_dialog(int first_time);

// The current SIG's menu location (its SigCode).
void menu_location_dialog();

void settings_dialog_reset();
