// store/catalog_import.cpp -- new catalog entries put in front of the SIG's
// catalog.
//
// The capture lists each database topic's entries newest first, each with
// "Name:", "Type:" and "Date:" lines and a separator.  Per topic, entries
// are taken only while they are newer than the newest date seen before
// (the topic's reference date): once one is not, the rest of the topic is
// passed over.  The first entry taken gives the topic its new date.
//
// The entries go to the work file "%s.DMP", the old catalog after them,
// and the work file then takes the catalog's place: the catalog is
// replaced whole or not at all.
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/forum_steps.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/import_mark.h"
#include "store/pieces.h"
#include "store/sigs.h"

namespace {

struct Stamp {
  int day, month, year, hour, minute;   // day 0: no date
};

Stamp reference;

// "D-MON-YYYY" and "HH:MM"; a month word not known gives month 0.
Stamp stamp_parse(const char* date, const char* time) {
  Stamp s{};
  char month[8] = "";
  if (sscanf(date, "%d-%3[^-]-%d", &s.day, month, &s.year) < 1 || s.day < 0) s.day = 0;
  for (int m = 0; m < 12; m++) {
    if (strcmp(month, kMonthWords[m]) == 0) s.month = m + 1;
  }
  if (time && sscanf(time, "%d:%d", &s.hour, &s.minute) != 2) s.hour = s.minute = 0;
  return s;
}

constexpr size_t kHeld = 1024;   // the heading and the Name and Type lines

enum TopicState { kUndecided = 0, kSkipTopic = -1 };

struct Catalog {
  FILE* out;
  bool failed;
  int error;
  bool user_file;
  bool dbases_seen;      // a "DBASES:" prompt came in this capture
  bool inside;
  int state;             // kUndecided, kSkipTopic, or entries taken
  int topic;             // index in the SIG's topics, -1 unknown
  char abbreviation[4];
  std::string held;      // an entry's first lines while its topic is undecided
  bool dates_changed;
};

bool is(const char* w, const char* text) { return strcmp(w, text) == 0; }

void put(Catalog& C, const char* data, size_t n) {
  if (C.failed || n == 0) return;
  if (fwrite(data, 1, n, C.out) != n) {
    C.failed = true;
    C.error = errno;
  }
}

void hold(Catalog& C, const char* data, size_t n) {
  if (C.held.size() + n <= kHeld) C.held.append(data, n);
}

// The topic of the entries that follow: its stored date is the reference.
void topic_switch(Catalog& C, const char* abbreviation) {
  snprintf(C.abbreviation, sizeof C.abbreviation, "%.3s", abbreviation);
  C.topic = topic_lookup(C.abbreviation);
  reference_date_set(C.topic >= 0 ? sig_table.rec.topic_date[C.topic] : "");
  const char* name = C.topic >= 0 ? sig_table.rec.topic_name[C.topic] : "Unknown";
  char text[64];
  snprintf(text, sizeof text, "%.19s", name);
  notify_status(text);
  C.state = kUndecided;
  C.held.clear();
  C.inside = false;
}

// A prompt that names the topic of the entries after it.  1 when the
// split line is one; the abbreviation is then set.
int topic_prompt(Catalog& C) {
  const char* w0 = word(0);
  if (field_begins(w0, "DBASES:")) {
    snprintf(C.abbreviation, sizeof C.abbreviation, "%.3s", w0 + 7);
    C.dbases_seen = true;
    return 1;
  }
  const char* colon = strchr(w0, ':');
  if (colon && strchr(w0, '>')) {
    snprintf(C.abbreviation, sizeof C.abbreviation, "%.3s", colon + 1);
    return 1;
  }
  if (is(w0, "PREVIEW>")) {
    snprintf(C.abbreviation, sizeof C.abbreviation, "PRE");
    return 1;
  }
  return 0;
}

// Where the entries begin: after the last topic prompt before the first
// separator or "ACTION>" that follows one.  -1: nothing to import.
long find_start(Catalog& C, PieceReader* rd) {
  char piece[kPiece + 1];
  bool seen = false;
  long start = -1;
  while (piece_next(rd, piece) > 0) {
    words_split(piece);
    if (topic_prompt(C)) {
      seen = true;
      start = rd->offset;
    } else if (seen && (is(word(0), "-*-") || is(word(0), "ACTION>"))) {
      return start;
    }
  }
  return -1;
}

// An entry's "Date:" line.
void date_line(Catalog& C, const char* piece, size_t n) {
  char date[24];
  const char* w = word(1);
  snprintf(date, sizeof date, "%s%.20s", w[0] && w[1] == '-' ? "0" : "", w);
  if (C.state >= 1 || (C.state == kUndecided && words.count < 3)) {
    put(C, piece, n);
    return;
  }
  if (C.state != kUndecided) return;
  if (date_is_not_newer(date, word(2))) {
    C.state = kSkipTopic;
    C.held.clear();
    return;
  }
  if (C.topic >= 0) {
    char stamp[48];
    snprintf(stamp, sizeof stamp, "%s %s", date, word(2));
    field_set(sig_table.rec.topic_date[C.topic], sizeof sig_table.rec.topic_date[C.topic], stamp, 19);
    C.dates_changed = true;
  }
  put(C, C.held.data(), C.held.size());
  C.held.clear();
  put(C, piece, n);
  C.state = 1;
}

void take(Catalog& C, const char* piece, size_t n) {
  words_split(piece);
  const char* w0 = word(0);
  if (!C.inside && strstr(piece, "Name:")) {
    if (C.state == kUndecided) {
      C.held.clear();
      char heading[32];
      int len = snprintf(heading, sizeof heading, "\r\nTopic: %s\r\n", C.abbreviation);
      hold(C, heading, size_t(len));
      hold(C, piece, n);
    } else if (C.state >= 1) {
      put(C, piece, n);
    }
    C.inside = true;
  } else if (field_begins(w0, "DBASES:")) {
    C.dbases_seen = true;
    topic_switch(C, w0 + 7);
  } else if (!C.dbases_seen && words.count >= 4 && is(w0, "Topic") && is(word(1), "set") && is(word(2), "to")) {
    char x[4];
    snprintf(x, sizeof x, "%.3s", word(3));
    int state = C.state;
    topic_switch(C, x);
    bool same = C.topic >= 0 && strncasecmp(sig_table.rec.topic_name[C.topic], x, 3) == 0;
    if (!same) C.state = state;
  } else if (C.inside) {
    if (is(w0, "ACTION>") || (words.count == 1 && is(w0, "-*-"))) {
      if (C.state >= 1) put(C, "-*-\r\n", 5);
      C.inside = false;
      C.held.clear();
    } else if (field_begins(w0, "Type:")) {
      if (C.state == kUndecided) hold(C, piece, n);
      if (C.state >= 1) put(C, piece, n);
    } else if (field_begins(w0, "Date:")) {
      date_line(C, piece, n);
    } else if (C.state >= 1) {
      put(C, piece, n);
    }
  } else if (C.user_file && is(w0, "Topic:")) {
    char x[4];
    snprintf(x, sizeof x, "%.3s", word(1));
    if (strcasecmp(x, C.abbreviation) == 0) {
      C.state = 1;
    } else {
      topic_switch(C, x);
    }
  }
}

void no_room(int sig, bool user_file) {
  char text[80];
  snprintf(text, sizeof text, "No diskspace to append %.20s DB Files!", cfg->SigName[sig]);
  notify_status(text);
  if (user_file) {
    notify_hold();
  } else {
    clock_sleep_seconds(3);
  }
}

// The old catalog after the new entries, and the work file in its place.
int merge(const char* dmp, const char* dbs, int* error) {
  FILE* out = dos_fopen(dmp, "ab");
  FILE* in = dos_fopen(dbs, "rb");
  bool ok = out && in && fwrite("\r\n", 1, 2, out) == 2;
  char buf[16384];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
  if (in && ferror(in)) ok = false;
  if (!ok) *error = errno;
  if (in) fclose(in);
  if (out && fclose(out) != 0 && ok) {
    ok = false;
    *error = errno;
  }
  return ok ? 0 : 1;
}

}  // namespace

void reference_date_set(const char* text) {
  char date[20] = "", time[20] = "";
  if (text) sscanf(text, "%19s %19s", date, time);
  reference = stamp_parse(date, time);
}

int date_is_not_newer(const char* date_word, const char* time_word) {
  if (reference.day == 0) return 0;
  Stamp c = stamp_parse(date_word, time_word);
  const int ref[] = {reference.year, reference.month, reference.day, reference.hour};
  const int cand[] = {c.year, c.month, c.day, c.hour};
  for (int i = 0; i < 4; i++) {
    if (cand[i] != ref[i]) return cand[i] < ref[i] ? 1 : 0;
  }
  return c.minute <= reference.minute ? 1 : 0;
}

int catalog_capture_add(int sig, const char* capture, bool user_file) {
  char dbs[32], dmp[32];
  if (sig_file_name(sig, "DBS", dbs, sizeof dbs) != 0 || sig_file_name(sig, "DMP", dmp, sizeof dmp) != 0) return 1;
  FILE* in = pieces_fopen(capture);
  if (!in) {
    forum_import_stopped(capture, errno, 3);
    return 1;
  }
  ImportMark mark{};
  MarkStart from = import_mark_start(&mark, capture, in, 0);
  if (from == kMarkAllIn || from == kMarkFailed) {
    fclose(in);
    if (from == kMarkFailed) forum_import_stopped(kImportMark, errno);
    return from == kMarkAllIn ? 0 : 1;
  }
  auto C = std::make_unique<Catalog>();
  C->user_file = user_file;
  C->topic = -1;
  auto rd = std::make_unique<PieceReader>();
  pieces_open(rd.get(), in);
  long start = find_start(*C, rd.get());
  if (start < 0 || pieces_seek(rd.get(), start) != 0) {
    bool bad = pieces_failed(rd.get());
    fclose(in);
    if (bad) {
      forum_import_stopped(capture, EIO);
      return 1;
    }
    import_mark_complete(&mark);
    return 0;
  }
  // A work file left by a run cut off is of no use: it is made again.
  dos_remove(dmp);
  C->out = dos_fopen(dmp, "wb");
  if (!C->out) {
    fclose(in);
    forum_import_stopped(dmp, errno, 3);
    return 1;
  }
  put(*C, "\r\n", 2);
  char text[80];
  snprintf(text, sizeof text, "Appending %.20s Database Catalog...", cfg->SigName[sig]);
  notify_status(text);
  char first[sizeof C->abbreviation];
  memcpy(first, C->abbreviation, sizeof first);
  topic_switch(*C, first);
  char piece[kPiece + 1];
  size_t n;
  while (!C->failed && (n = piece_next(rd.get(), piece)) > 0) take(*C, piece, n);
  bool read_error = pieces_failed(rd.get());
  fclose(in);
  if (fclose(C->out) != 0 && !C->failed) {
    C->failed = true;
    C->error = errno;
  }
  const char* bad = C->failed ? dmp : read_error ? capture : nullptr;
  int why = C->failed ? C->error : EIO;
  bool merging = dos_exists(dbs) != 0;
  if (!bad && merging && disk_room_for(dbs, dmp) != 0) {
    dos_remove(dmp);
    sig_record_reread();
    no_room(sig, user_file);
    return 1;
  }
  if (!bad && merging && merge(dmp, dbs, &why) != 0) bad = dmp;
  if (!bad && dos_sync(dmp) != 0) {
    bad = dmp;
    why = errno;
  }
  if (!bad && dos_replace(dmp, dbs) != 0) {
    bad = dbs;
    why = errno;
  }
  if (bad) {
    dos_remove(dmp);
    sig_record_reread();   // the topic dates as they were
    forum_import_stopped(bad, why);
    return 1;
  }
  if (C->dates_changed && sig_record_save() != 0) {
    forum_import_stopped(kSigsDat, errno);
    return 1;
  }
  import_mark_complete(&mark);
  return 0;
}
