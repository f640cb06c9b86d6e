// reader/marks.cpp -- a message's mark and its status slot byte: read when
// first shown, deleted, undeleted or saved by the user.
#include "kit/keys.h"
#include "reader/reader_state.h"
#include "store/forums.h"

namespace {

void mark_set(int index, ReaderMsg* m, char mark) {
  if (m->dir[0] == '*' && mark != '*' && rd.kind == kForumReader) rd.unread--;
  m->dir[0] = mark;
  m->deleted = mark == '-';
  for (int i = m->first_line; i >= 1 && i <= m->last_line; i++) {
    if (rd.lines[size_t(i - 1)]->msg == index) rd.lines[size_t(i - 1)]->deleted = m->deleted;
  }
}

}  // namespace

int reader_set_slot(ReaderMsg* m, int byte) {
  // A slot that is no empty line (a file not written by the import) keeps
  // its bytes: the mark lives in memory only.
  if (!m->slot_ok) return 0;
  return status_slot_write(rd.f, m->slot, byte);
}

void reader_mark_read(int index) {
  if (index < 1 || index > int(rd.msgs.size())) return;
  ReaderMsg* m = rd.msgs[size_t(index - 1)];
  // A byte that cannot be written leaves the message unread (two bells).
  if (m->dir[0] == '*' && reader_set_slot(m, kSlotRead) == 0) mark_set(index, m, ' ');
  if (rd.kind == kForumReader && m->number > rd.high) {
    rd.high = m->number;
    rd.disk = int32_t(m->slot);
    rd.changed = true;
  }
}

void reader_mark(int kind) {
  if (rd.summary && !rd.in_thread) {
    thread_mark(kind);
    return;
  }
  int index = reader_current_index();
  ReaderMsg* m = reader_current();
  if (!m) return;
  static constexpr char kMarks[] = {'-', ' ', '+'};
  static constexpr int kBytes[] = {kSlotDeleted, kSlotRead, kSlotSaved};
  char mark = kMarks[kind];
  if (m->dir[0] == mark) {
    kit_beep();
    return;
  }
  if (reader_set_slot(m, kBytes[kind]) != 0) return;
  mark_set(index, m, mark);
  reader_draw();
}
