// transfer/progress.cpp -- the engines' progress events as lines on the
// session screen, and the abort hook asked at each.  Running counters
// (blocks, bytes) end with a bare CR so that the next one writes over them.
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "transfer/transfer.h"

namespace {

bool counter_event(int event) { return event == 3 || event == 4 || event == 8; }

}  // namespace

int transfer_progress(int event, const char* text, long number) {
  char t[200];
  snprintf(t, sizeof t, "%s", text ? text : "");
  if (number != 0)
    for (char* p = t; *p; p++)
      if (*p == '\r' || *p == '\n') *p = ' ';
  bool z = transfer_protocol == 4;
  char num[24] = "";
  if (number != 0) snprintf(num, sizeof num, "%ld", number);
  char line[300];
  switch (event) {
    case 0:
      snprintf(line, sizeof line, "%s%s", number == 0 ? "             " : "", t);
      break;
    case 1:
      snprintf(line, sizeof line, "%s", t);
      break;
    case 2:
      if (z)
        snprintf(line, sizeof line, "Sending %s", t);
      else
        snprintf(line, sizeof line, "Sending %s, %ld blocks", t, number);
      break;
    case 6:
      snprintf(line, sizeof line, "Unable to create %s", t);
      break;
    case 7:
      if (strncmp(t, "Init", 4) == 0 || strncmp(t, "EOT", 3) == 0)
        snprintf(line, sizeof line, "%s", t);
      else
        snprintf(line, sizeof line, "Error %s %s", num, t);
      break;
    case 8:
      snprintf(line, sizeof line, "Block %s %s OK", num, t);
      break;
    case 9:
      if (number != 0)
        snprintf(line, sizeof line, "Receiving %s (%ld blocks)", t, number);
      else
        snprintf(line, sizeof line, "Receiving %s", t);
      break;
    case 10:
      snprintf(line, sizeof line, "From %s", t);
      break;
    case 11:
      snprintf(line, sizeof line, "Total files: %ld   Total bytes: %s", number, t);
      break;
    default:
      if (z)
        snprintf(line, sizeof line, "%s", t);
      else
        snprintf(line, sizeof line, "%s %ld", t, number);
      break;
  }
  TransferHooks hooks = transfer_hooks();
  if (hooks.abort_requested && hooks.abort_requested()) {
    notify_session("Aborting...\n");
    return 0;
  }
  size_t n = strlen(line);
  snprintf(line + n, sizeof line - n, "%s", counter_event(event) ? "\r" : "\n");
  notify_session(line);
  return 1;
}
