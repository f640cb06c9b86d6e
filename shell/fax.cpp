// shell/fax.cpp
#include "shell/fax.h"

#include <cstdio>
#include <cstring>

#include "kit/fatal.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/presenter.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "shell/text_viewer.h"
#include "store/mailbox.h"

namespace {

constexpr const char* kViewer = "VRXFAX.EXE";
constexpr int kWidth = 78;
constexpr int kMessageRow = 10;

// VRXFAX.EXE with the words of the command; 0 when it did the page.
int run_viewer(const char* page, const char* print) {
  char path[kDosPath];
  if (dos_find_program(kViewer, "ORVIK_VRXFAX", path) != 0) return 1;
  char name[] = "VRXFAX";
  char file[kDosPath];
  snprintf(file, sizeof file, "%s", page);
  char printer[8];
  snprintf(printer, sizeof printer, "%s", print ? print : "");
  char* argv[] = {name, file, print ? printer : nullptr, nullptr};
  if (!print) presenter_suspend(nullptr);
  int status = dos_exec(path, argv);
  if (!print) presenter_resume();
  return status == 0 ? 0 : 1;
}

int fax_window() {
  int w = win_open(0, 0, 23, 79, "VRX FAXMAIL", kWinFrame | kWinShown, 0, 0, 1, ' ');
  if (w < 0) kit_fatal("Unable to open msg_win.  Aborting");
  return w;
}

// Shows a text in the FAX window and waits for a key.
int fax_notice(const char* text, int attr) {
  int w = fax_window();
  print_centred(w, kMessageRow, kWidth, text, attr);
  int key = kit_get_key();
  win_close(w);
  return key;
}

}  // namespace

void fax_pages(int mode) {
  const mail_record& r = mailbox.rec;
  char base[sizeof r.file_name];
  snprintf(base, sizeof base, "%s", r.file_name);
  char* dot = strrchr(base, '.');
  if (dot && !strchr(dot, '/')) *dot = 0;
  const char* print = mode == kFaxDotMatrix ? "DPRINT" : mode == kFaxLaser ? "LPRINT" : nullptr;
  bool continuous = false;
  int pages_end = r.attachment;
  for (int n = 1; n < pages_end; n++) {
    char page[sizeof base + 8];
    snprintf(page, sizeof page, "%s.%03d", base, n);
    status_show(" Loading... Please wait...");
    if (print) {
      int w = fax_window();
      print_centred(w, kMessageRow, kWidth, "Printing ... Press ESC to abort.", kMessageBlink);
      run_viewer(page, print);
      win_close(w);
      continue;
    }
    if (run_viewer(page, nullptr) != 0) {
      fax_notice("Not enough memory for FAX viewing", -1);
      break;
    }
    if (continuous || n + 1 >= pages_end) continue;
    int key = fax_notice("\"C\" = Continuous, \"N\" = Next", -1);
    if (key == 'C' || key == 'c') {
      continuous = true;
    } else if (key != 'N' && key != 'n') {
      break;
    }
  }
  status_show("");
  free_memory_show();
}
