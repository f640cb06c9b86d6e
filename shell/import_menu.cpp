// shell/import_menu.cpp
#include "shell/import_menu.h"

#include <cstdio>

#include "core/words.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/mainwin.h"
#include "shell/sig_picker.h"
#include "shell/status.h"
#include "store/forums.h"
#include "store/import.h"

namespace {

enum ImportKind { kImportMail, kImportForum, kImportCatalog };

using ImportStep = int (*)(const char* path);
constexpr ImportStep kSteps[] = {mail_file_load, forum_file_load, catalog_file_load};

}  // namespace

int import_file_action(int item) {
  if (item < kImportMail || item > kImportCatalog) return 0;
  if (item != kImportMail && sig_pick(0) != 0) {
    status_hold();
    return 0;
  }
  if (prompt_line("Filename to Import: ") != 0) return 0;
  char typed[kLineBufferSize];
  snprintf(typed, sizeof typed, "%s", words.line);
  words_split(typed);
  char path[kDosPath];
  snprintf(path, sizeof path, "%s", word(0));
  if (!dos_exists(path) || dos_is_directory(path)) {
    beep_times(1);
    status_show(" File not found.");
    return 0;
  }
  kSteps[item](path);
  status_show("");
  status_area_refresh();
  return 0;
}
