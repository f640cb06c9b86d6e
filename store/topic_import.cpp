// store/topic_import.cpp -- a fetched topic list becomes the SIG's topics.
//
// The list follows a line whose first word holds "Topics" (the host's
// heading); a prompt or a "/WID" line ends it.  Lines beginning with "/"
// are commands, not topics.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/dos.h"
#include "store/forums.h"
#include "store/pieces.h"
#include "store/sigs.h"

namespace {

// A prompt of the forum or of its topic selection ("SET-FORUM>"); it may
// follow the forum's name.
bool is_prompt_line() {
  for (int i = 0; i < words.count; i++) {
    if (strstr(word(i), "RUM>")) return true;
  }
  return false;
}

}  // namespace

int topic_list_load(int sig, const char* capture, bool user_file) {
  FILE* in = pieces_fopen(capture);
  if (!in) {
    notify_beep(2);
    notify_status("File open error!");
    return 1;
  }
  current_sig = sig;
  if (sig_record_load() != 0) {
    fclose(in);
    notify_beep(2);
    notify_status("Can't get topic pointer!");
    return 1;
  }
  auto rd = std::make_unique<PieceReader>();
  pieces_open(rd.get(), in);
  char piece[kPiece + 1];
  bool collecting = false;
  bool listed = false;   // the host's heading came: the list is in the capture
  while (piece_next(rd.get(), piece) > 0) {
    words_split(piece);
    const char* w0 = word(0);
    if (strlen(w0) < 2) continue;
    if (is_prompt_line() || strstr(w0, "/WID")) {
      collecting = false;
    } else if (strstr(w0, "Topics")) {
      topic_clear_all();
      collecting = listed = true;
    } else if (collecting && w0[0] != '/') {
      words_rejoin();
      int i = topic_add(words.line);
      if (i < 0) continue;
      char text[64];
      snprintf(text, sizeof text, "Inserting Topic #%d %s ", i, sig_table.rec.topic_name[i]);
      notify_status(text);
    }
  }
  bool read_error = pieces_failed(rd.get());
  fclose(in);
  if (read_error) {
    sig_record_reread();   // the topics as they were
    notify_beep(2);
    notify_status("File open error!");
    return 1;
  }
  if (!user_file && cfg->DeleteAfterImport != 0) dos_remove(capture);
  if (!listed) return 1;
  if (topics_in_use() > 0) return sig_record_save();
  return collecting ? 0 : 1;
}
