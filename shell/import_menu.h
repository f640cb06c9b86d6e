// shell/import_menu.h -- the Import Options items: a text file of mail,
// forum messages or database catalogs that the user names.
#pragma once

// The one action of the three items; the item number says which kind.
int import_file_action(int item);
