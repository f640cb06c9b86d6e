// session/log.cpp -- session.log: one line for each session that reached
// its logoff, made of the host's logoff notice and its "Session Time:".
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/notify.h"
#include "core/words.h"
#include "platform/dos.h"
#include "session/driver.h"
#include "session/host.h"

namespace {

constexpr const char* kSessionLog = "session.log";
constexpr int kPieceLength = 89;
constexpr int kMaxPieces = 1000;

}  // namespace

void session_log_append() {
  FILE* in = dos_fopen(kSessionCapture, "rb");
  if (!in) return;
  if (fseek(in, reader.logoff_position, SEEK_SET) != 0) {
    fclose(in);
    return;
  }
  char out[2048];
  size_t used = 0;
  char piece[kPieceLength + 1];
  for (int n = 0; n < kMaxPieces && fgets(piece, sizeof piece, in); n++) {
    if (piece[0] == '\0' || piece[0] == 26) break;
    piece[strcspn(piece, "\r\n")] = '\0';
    char text[kPieceLength + 1];
    snprintf(text, sizeof text, "%s", piece);
    words_split(piece);
    int ended = 0;
    int room = static_cast<int>(sizeof out - used);
    int wrote = 0;
    if (strcasecmp(word(1), "off") == 0 && strcasecmp(word(2), "at") == 0) {
      wrote = snprintf(out + used, static_cast<size_t>(room), "%s ", text);
    } else if (strcasecmp(word(0), "Session") == 0 && strcasecmp(word(1), "Time:") == 0) {
      wrote = snprintf(out + used, static_cast<size_t>(room), " [%s]", text);
      ended = 1;
    }
    if (wrote > 0) used += static_cast<size_t>(wrote < room ? wrote : room - 1);
    if (ended) break;
  }
  fclose(in);
  if (used == 0) return;
  // The line goes in whole or not at all: a part of one would run into the
  // next session's line.
  long before = dos_file_size(kSessionLog);
  FILE* log = dos_fopen(kSessionLog, "ab");
  bool ok = log && fwrite(out, 1, used, log) == used && fputs("\r\n", log) >= 0;
  if (log && fclose(log) != 0) ok = false;
  if (ok) return;
  if (before >= 0) dos_truncate(kSessionLog, before);
  notify_beep(2);
  notify_session("\nsession.log cannot be written\n");
}
