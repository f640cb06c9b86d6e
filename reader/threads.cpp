// reader/threads.cpp -- the thread summary: one directory line per
// subject, the messages of one thread opened from it, and a mark given to a
// whole thread.
#include <cstdio>
#include <cstring>
#include <new>

#include "kit/keys.h"
#include "platform/dos.h"
#include "reader/reader_state.h"
#include "store/forums.h"

namespace {

// A thread's subject: the message's subject cut before the word that begins
// "(Re:", without a reply's leading "RE:".
void thread_subject(const char* subject, char* out, size_t size) {
  // "RE: Modem speed (Re: Msg 12)" becomes "Modem speed", the same key as the message that began
  // the thread, so thread_summary_add() can find the thread with a plain strcmp.
  const char* s = strncmp(subject, "RE: ", 4) == 0 ? subject + 4 : subject;
  while (*s == ' ') s++;
  snprintf(out, size, "%s", s);
  // A "(Re:" in the middle of a word is passed over; one at the very start cuts the subject to
  // nothing.
  for (char* re = strstr(out, "(Re:"); re; re = strstr(re + 1, "(Re:")) {
    if (re == out || re[-1] == ' ') {
      *re = 0;
      break;
    }
  }
  size_t n = strlen(out);
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Column 0 holds the mark that thread_close() and thread_mark() test, so the layout must keep it
// there.
void thread_line(ReaderMsg* t) {
  char mark = t->unread_count > 0 ? '*' : ' ';
  snprintf(t->dir, sizeof t->dir, "%c %-20.20s %-40.40s", mark, t->topic, t->subject);
}

// Reads the whole file for the messages of thread `t`, with their text or
// only their directory lines.
void thread_read(ReaderMsg* t, bool text) {
  // The text has to be in place before the load: for kFindThread, reader_filter() compares its
  // first 20 characters with a message's subject.
  snprintf(rd.thread_text, sizeof rd.thread_text, "%s", t->subject);
  int search = rd.search;
  rd.search = kFindThread;
  rd.msgs.clear();   // the summary's lines stay in the thread list
  rd.in_thread = true;
  reader_search_prepare();
  // The read starts afresh at the head of the file as block 0; later blocks are reached through
  // rd.next_start.
  rd.block = 0;
  rd.block_count = 1;
  rd.blocks[0] = 0;
  reader_load_block_at(0, text);
  rd.search = search;
}

}  // namespace

// Counts the message under its thread, or begins a new one. False means that memory has run out
// and the message was not counted.
bool thread_summary_add(const ReaderMsg* m, bool unread) {
  char subject[sizeof m->subject];
  thread_subject(m->subject, subject, sizeof subject);
  for (ReaderMsg* t : rd.threads) {
    if (strcmp(t->subject, subject) == 0) {
      t->count++;
      if (unread) t->unread_count++;
      if (unread) t->dir[0] = '*';
      return true;
    }
  }
  void* block = dos_mem_alloc(sizeof(ReaderMsg));
  // An allocation that would eat into the reader's margin is given back and treated as a failed
  // one.
  if (block && dos_free_memory() < kReaderMargin) {
    dos_mem_free(block);
    block = nullptr;
  }
  if (!block) return false;
  auto* t = new (block) ReaderMsg{};
  snprintf(t->subject, sizeof t->subject, "%s", subject);
  snprintf(t->topic, sizeof t->topic, "%s", m->topic);
  t->count = 1;
  t->unread_count = unread ? 1 : 0;
  t->dir[0] = unread ? '*' : ' ';
  rd.threads.push_back(t);
  return true;
}

void thread_summary_finish() {
  // The summary is shown by the ordinary directory code: rd.msgs and rd.threads then hold the same
  // records.
  rd.msgs = rd.threads;
  for (ReaderMsg* t : rd.threads) {
    thread_line(t);
    size_t n = strlen(t->dir);
    snprintf(t->dir + n, sizeof t->dir - n, t->count < 2 ? " (%d Msg) " : " (%d Msgs) ", t->count);
  }
}

void thread_open(int line) {
  // Kept for thread_close(), which needs the 1-based line to find the thread and put the bar back
  // on it.
  rd.thread_index = line;
  ReaderMsg* t = rd.threads[size_t(line - 1)];
  reader_status("Loading Text of Messages... Please wait .... ");
  thread_read(t, true);
  if (rd.msgs.empty()) {
    kit_beep();
    thread_close();
    return;
  }
  reader_show_message(1);
}

void thread_close() {
  ReaderMsg* t = rd.threads[size_t(rd.thread_index - 1)];
  // Looked at before the block is freed. Part of the file not yet loaded counts as unread, so the
  // thread keeps its star unless the last block was reached.
  bool unread_left = rd.next_start >= 0;
  for (ReaderMsg* m : rd.msgs) unread_left = unread_left || m->dir[0] == '*';
  reader_free_block();
  rd.in_thread = false;
  rd.msgs = rd.threads;
  if (!unread_left && t->dir[0] == '*') {
    t->unread_count = 0;
    t->dir[0] = ' ';
  }
  reader_show_directory(rd.thread_index);
}

void thread_mark(int kind) {
  // `kind` picks from both tables: 0 deletes, 1 marks as read, 2 saves.
  static constexpr char kMarks[] = {'-', ' ', '+'};
  static constexpr int kBytes[] = {kSlotDeleted, kSlotRead, kSlotSaved};
  int line = rd.cur;
  ReaderMsg* t = rd.threads[size_t(line - 1)];
  if (t->dir[0] == kMarks[kind]) {
    kit_beep();
    return;
  }
  reader_status("Processing Thread... Please wait .... ");
  thread_read(t, false);
  for (;;) {
    for (ReaderMsg* m : rd.msgs) {
      // A message that has the mark already needs no write to its slot.
      if (m->dir[0] == kMarks[kind]) continue;
      if (reader_set_slot(m, kBytes[kind]) != 0) break;
      if (m->dir[0] == '*') rd.unread--;
    }
    if (rd.next_start < 0) break;
    reader_load_block_at(rd.next_start, false);
  }
  reader_free_block();
  rd.in_thread = false;
  rd.msgs = rd.threads;
  t->unread_count = 0;
  t->dir[0] = kMarks[kind];
  reader_show_directory(line);
}
