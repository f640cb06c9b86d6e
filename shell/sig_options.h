// shell/sig_options.h -- the SIG options pull-down and its dialogs: the
// message download method, the auxiliary command script, the menu location.
#pragma once

// Menu actions.
int sig_controls_action(int item);     // "SIG Controls...": the scheduled SIGs one after another
int sig_options_action(int item);      // "OPTIONS, DEFAULTS, & CONTROLS": the current SIG
int download_method_action(int item);  // "Select Message Download Method..."
int download_yes_action(int item);     // "Yes" of the bar with the download choice
int download_choice_action(int item);  // the items of "Message Download Options"
int aux_script_action(int item);       // "Auxiliary Command Script"
int menu_location_action(int item);    // "Re-Set Menu Location..."
