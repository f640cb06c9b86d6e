// store/captures.cpp -- captures that still wait for their import.
//
// Each kind of capture has a row: how to tell that its import is due and
// how to finish it.
#include "core/notify.h"
#include "store/forums.h"
#include "store/import.h"

namespace {

struct WaitingCapture {
  const char* notice;   // on the status line while it is imported
  int (*waiting)();     // 1 when its import is due
  int (*finish)();      // 0 when it is all in
};

constexpr WaitingCapture kWaiting[] = {
    {"Importing the mail of the last session...", mail_capture_waiting, mail_capture_finish},
    {"Importing the forum messages of the last session...", sig_forums_waiting, sig_forums_finish},
    {"Importing the database catalogs of the last session...", sig_catalogs_waiting, sig_catalogs_finish},
};

}  // namespace

int captures_waiting() {
  for (const WaitingCapture& c : kWaiting) {
    if (c.waiting()) return 1;
  }
  return 0;
}

int captures_finish() {
  int rc = 0;
  for (const WaitingCapture& c : kWaiting) {
    if (!c.waiting()) continue;
    notify_status(c.notice);
    if (c.finish() != 0) rc = 1;
  }
  return rc;
}
