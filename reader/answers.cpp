// reader/answers.cpp -- what the reader hands on: a message's text to a
// file or the printer, forum replies and private replies to the composer,
// a catalog entry to the download mark.
#include <cstdio>
#include <cstring>

#include "core/words.h"
#include "kit/keys.h"
#include "platform/dos.h"
#include "reader/download_mark.h"
#include "reader/reader_state.h"
#include "shell/compose.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

constexpr long kTextLimit = 14920;   // "TMPTXT.$$$" stops after the line that passes it

// Writes the message's lines to an open file: all of them, or those after
// its first five up to its separator, each behind a ">" and between ".LT"
// and ".EL" for quoting.  false on a write error.
bool lines_out(FILE* f, const ReaderMsg* m, bool quoted, bool limited) {
  bool ok = true;
  long total = 0;
  if (quoted) ok = fputs(".LT\r\n", f) >= 0;
  for (int i = m->first_line + (quoted ? 5 : 0); ok && i >= 1 && i <= m->last_line; i++) {
    const char* text = rd.lines[size_t(i - 1)]->text;
    if (quoted && strcmp(text, "-*-") == 0) break;
    int n = fprintf(f, "%s%s\r\n", quoted ? ">" : "", text);
    ok = n >= 0;
    total += n;
    if (limited && total > kTextLimit) break;
  }
  if (ok && quoted) ok = fputs(".EL\r\n", f) >= 0;
  return ok;
}

int text_out(const char* path, const char* how, bool quoted, bool limited) {
  ReaderMsg* m = reader_current();
  if (!m) return 1;
  FILE* f = dos_fopen(path, how);
  if (!f) {
    beep_times(2);
    return 1;
  }
  bool ok = lines_out(f, m, quoted, limited);
  if (fclose(f) != 0) ok = false;
  if (!ok) beep_times(2);
  return ok ? 0 : 1;
}

// The author's name, at most 12 characters.
void author(const ReaderMsg* m, char out[13]) { snprintf(out, 13, "%.12s", m->from); }

}  // namespace

int reader_message_text(const char* append_to) {
  return append_to ? text_out(append_to, "ab", false, false) : text_out(kReaderText, "wb", false, true);
}

void reader_write_to_file() {
  if (prompt_line("Enter Filename:") == 0) {
    char copy[kLineBufferSize];
    snprintf(copy, sizeof copy, "%s", words.line);
    words_split(copy);
    char name[kDosPath];
    snprintf(name, sizeof name, "%s", word(0));
    reader_message_text(name);
  }
  reader_draw();
}

void reader_print() {
  if (reader_message_text(nullptr) == 0) {
    print_file(kReaderText);
    dos_remove(kReaderText);
  }
  reader_draw();
}

void reader_reply(bool quoting) {
  ReaderMsg* m = reader_current();
  if (!m) return;
  if (rd.kind != kForumReader) {
    if (quoting) {
      kit_beep();
    } else {
      reader_mark_download();
    }
    return;
  }
  int rc = quoting ? text_out(kReaderText, "wb", true, false) : reader_message_text(nullptr);
  if (rc == 0) {
    char to[13];
    author(m, to);
    compose_forum_reply(m->number, to, m->topic, m->subject, quoting ? 1 : 0);
  }
  dos_remove(kReaderText);
  reader_draw();
}

void reader_reply_private() {
  ReaderMsg* m = reader_current();
  if (!m) return;
  if (reader_message_text(nullptr) == 0) {
    char to[13];
    author(m, to);
    compose_private_reply(m->number, to, m->topic, m->subject);
  }
  dos_remove(kReaderText);
  reader_draw();
}

void reader_mark_download() {
  ReaderMsg* m = reader_current();
  if (!m) return;
  bool group = strcmp(m->size, "Group") == 0;
  if (!group || reader_message_text(nullptr) == 0) {
    if (download_mark(m->from, m->topic, m->subject, m->size) == 0) m->dir[0] = '>';
  }
  if (group) dos_remove(kReaderText);
  reader_draw();
}
