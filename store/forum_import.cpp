// store/forum_import.cpp -- a forum capture appended to the SIG's forum file.
//
// The capture holds the host's lines of the forum: prompts, message header
// lines beginning with the message number, bodies, and "-*-" after each
// message.  The messages are copied as they were read, each followed by the
// empty status slot of the next one.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/dos.h"
#include "store/forum_steps.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/import_mark.h"
#include "store/pieces.h"

namespace {

constexpr long kWritebackEvery = 4L << 20;

struct Append {
  FILE* out;
  long out_end;          // the forum file's length as written
  long committed;        // its length after the last whole message
  bool inside;           // within a message
  bool skipping;         // ... one the forum file holds already
  bool failed;
  int error;
  int added;             // messages added in this run
  int sig;
  std::vector<long> known;   // message numbers in the forum file, sorted
  const char* frm;
  long written_back;         // the forum file's length when its writing to disk was last started
  size_t held;               // bytes in block not yet written
  char block[1 << 16];       // what goes to the forum file, in large writes
};

bool is(const char* w, const char* text) { return strcmp(w, text) == 0; }

void flush_block(Append& A) {
  if (A.failed || A.held == 0) return;
  if (fwrite(A.block, 1, A.held, A.out) != A.held) {
    A.failed = true;
    A.error = errno;
  }
  A.held = 0;
  // A long import has the disk write as it goes, not all at the end.
  if (!A.failed && A.out_end - A.written_back >= kWritebackEvery && fflush(A.out) == 0) {
    dos_writeback(A.frm);
    A.written_back = A.out_end;
  }
}

void put(Append& A, const char* data, size_t n) {
  if (A.failed || n == 0) return;
  if (A.held + n > sizeof A.block) flush_block(A);
  memcpy(A.block + A.held, data, n);
  A.held += n;
  A.out_end += long(n);
}

// The numbers of the messages the forum file holds: the first line with
// words after the file's start, a separator or a prompt, when it begins
// with a number.  A status slot (an empty line, or one state byte) is no
// such line.
void known_numbers(const char* frm, std::vector<long>& out) {
  FILE* f = pieces_fopen(frm);
  if (!f) return;
  auto rd = std::make_unique<PieceReader>();
  pieces_open(rd.get(), f);
  char piece[kPiece + 1];
  bool expect = true;
  size_t n;
  while ((n = piece_next(rd.get(), piece)) > 0) {
    if (piece_first_word_is(piece, n, "-*-")) {
      expect = true;
      continue;
    }
    if (!expect && !piece_may_hold_prompt(piece, n)) continue;
    words_split(piece);
    const char* w0 = word(0);
    long number;
    if (expect && message_number(w0, &number)) {
      out.push_back(number);
      expect = false;
    } else if (forum_prompt_word() >= 0) {
      expect = true;
    } else if (expect && w0[0] != 0 && (w0[1] != 0 || (unsigned char)w0[0] >= ' ')) {
      expect = false;   // not a status slot, not a header
    }
  }
  fclose(f);
  std::sort(out.begin(), out.end());
}

void message_begins(Append& A, long number) {
  A.inside = true;
  A.skipping = std::binary_search(A.known.begin(), A.known.end(), number);
}

void message_ends(Append& A) {
  A.committed = A.out_end;
  A.added++;
  int16_t& count = cfg->SigNewCount[A.sig];
  if (count < 32767) count++;
  settings_dirty = 1;
}

void take(Append& A, const char* piece, size_t n) {
  // Within a message only its end matters: the piece is not split.
  if (piece_first_word_is(piece, n, "-*-")) {
    if (A.inside && !A.skipping) {
      put(A, piece, n);
      put(A, "\r\n", 2);
      if (!A.failed) message_ends(A);
    }
    A.inside = A.skipping = false;
    return;
  }
  if (A.inside) {
    if (!A.skipping) put(A, piece, n);
    return;
  }
  words_split(piece);
  long number;
  if (message_number(word(0), &number)) {
    message_begins(A, number);
    if (!A.skipping) put(A, piece, n);
    return;
  }
  int k = forum_prompt_word();
  if (k < 0 || !message_number(word(k + 1), &number)) return;
  // A header right after the prompt, on the prompt's line.
  message_begins(A, number);
  if (A.skipping) return;
  words_rejoin();
  const char* rest = words.start[k + 1];
  put(A, rest, strlen(rest));
  put(A, "\r\n", 2);
}

// Where the messages begin: after the last prompt whose command is not a
// number, up to the first separator after a prompt.  -1 when no separator
// follows a prompt: nothing to import.
long find_start(PieceReader* rd) {
  char piece[kPiece + 1];
  bool seen = false;
  long start = 0;
  while (piece_next(rd, piece) > 0) {
    words_split(piece);
    int k = forum_prompt_word();
    if (k >= 0) {
      seen = true;
      if (!isdigit((unsigned char)word(k + 1)[0])) start = rd->offset;
    } else if (seen && is(word(0), "-*-")) {
      return start;
    }
  }
  return -1;
}

// Undoes this run: the forum file back to its length before it, the
// counts it raised back down.
void undo(Append& A, const char* frm, long before) {
  if (dos_file_size(frm) > before) dos_truncate(frm, before);
  cfg->SigNewCount[A.sig] = int16_t(cfg->SigNewCount[A.sig] - A.added);
  A.added = 0;
}

}  // namespace

int forum_capture_append(int sig, const char* capture, bool user_file) {
  char frm[32];
  if (sig_file_name(sig, "FRM", frm, sizeof frm) != 0) return 1;
  FILE* in = pieces_fopen(capture);
  if (!in) {
    forum_import_stopped(capture, errno, 3);
    return 1;
  }
  long before = dos_file_size(frm);
  if (before < 0) before = 0;
  ImportMark mark{};
  MarkStart from = import_mark_start(&mark, capture, in, before);
  // The SIG's unread count before the import, and what the import added,
  // are kept in the mark, so that the count comes out right whether or not
  // the settings were saved before a run was cut off.  (A user's file
  // imported again later finds the count changed by the reading since.)
  int16_t& count = cfg->SigNewCount[sig];
  if (from == kMarkAllIn) {
    fclose(in);
    if (user_file) {
      notify_status("This file was imported before.");
    } else {
      count = int16_t(mark.done.downloads + mark.next.downloads);
      settings_dirty = 1;
    }
    return 0;
  }
  if (from == kMarkFailed) {
    fclose(in);
    forum_import_stopped(kImportMark, errno);
    return 1;
  }
  if (from == kMarkFresh) {
    mark.done.downloads = count;
    if (import_mark_save(&mark) != 0) {
      fclose(in);
      forum_import_stopped(kImportMark, errno);
      return 1;
    }
  }
  if (from == kMarkResume && !user_file) count = int16_t(mark.done.downloads);
  if (from == kMarkResume && before > mark.done.text_end) {
    // A run cut off left part of the capture in the forum file.
    if (dos_truncate(frm, long(mark.done.text_end)) != 0) {
      fclose(in);
      forum_import_stopped(frm, errno);
      return 1;
    }
    before = long(mark.done.text_end);
  }
  auto rd = std::make_unique<PieceReader>();
  pieces_open(rd.get(), in);
  long start = find_start(rd.get());
  if (start < 0 || pieces_seek(rd.get(), start) != 0) {
    bool bad = pieces_failed(rd.get());
    fclose(in);
    if (bad) {
      forum_import_stopped(capture, EIO);
      return 1;
    }
    mark.next.downloads = 0;
    import_mark_complete(&mark);
    return 0;
  }
  auto append = std::make_unique<Append>();
  Append& A = *append;
  A.sig = sig;
  A.frm = frm;
  known_numbers(frm, A.known);
  A.out = dos_fopen(frm, "ab");
  if (!A.out) {
    fclose(in);
    forum_import_stopped(frm, errno, 3);
    return 1;
  }
  A.out_end = A.committed = A.written_back = before;
  char text[80];
  snprintf(text, sizeof text, "Appending %.20s Message File...", cfg->SigName[sig]);
  notify_status(text);
  put(A, "\r\n", 2);
  char piece[kPiece + 1];
  size_t n;
  while (!A.failed && (n = piece_next(rd.get(), piece)) > 0) take(A, piece, n);
  flush_block(A);
  bool read_error = pieces_failed(rd.get());
  fclose(in);
  if (fclose(A.out) != 0 && !A.failed) {
    A.failed = true;
    A.error = errno;
  }
  const char* bad = A.failed ? frm : read_error ? capture : nullptr;
  // A message the capture breaks off is not kept: the next reading of the
  // forum brings it whole.  A run that added nothing leaves no blank lines.
  long keep = A.added > 0 ? A.committed : before;
  if (!bad && dos_file_size(frm) > keep && dos_truncate(frm, keep) != 0) bad = frm;
  if (!bad && dos_sync(frm) != 0) bad = frm;
  if (bad) {
    int why = A.failed ? A.error : errno;
    undo(A, frm, before);
    forum_import_stopped(bad, why);
    return 1;
  }
  if (cfg->SigHighMsg[sig] == 0) {
    cfg->SigHighMsg[sig] = 1;
    settings_dirty = 1;
  }
  mark.next.downloads = A.added;
  import_mark_complete(&mark);
  return 0;
}
