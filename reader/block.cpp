// reader/block.cpp -- reading a block of the forum file or catalog into the
// line and message lists.
//
// A block is read from a status slot on, line by line, until free memory
// would fall below the margin or the file ends.  Each message is parsed as
// it goes by: its slot's state byte, its header (number, date, topic), its
// subject and its From line; a catalog entry's topic, title, date, uploader
// and size.  Under a search a message's lines are not kept while it is
// read; one that qualifies is read again from its slot with the lines kept.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/settings.h"
#include "kit/keys.h"
#include "platform/dos.h"
#include "reader/reader_state.h"
#include "shell/reader_items.h"
#include "screen/screen.h"
#include "store/forums.h"
#include "store/sigs.h"

namespace {

// Every so many bytes a load looks whether the space bar stops it.
constexpr long kKeyCheckEvery = 1L << 20;

// The file's bytes come through the work buffer.
struct Source {
  size_t len, at;   // bytes in the buffer, the next one to take
  long base;        // the file offset of the buffer's first byte
  bool eof;
  long checked;     // offset where the keys were last looked at
};
Source src;

void source_seek(long offset) {
  if (offset >= src.base && offset <= src.base + long(src.len)) {
    src.at = size_t(offset - src.base);
    return;
  }
  fseek(rd.f, offset, SEEK_SET);
  src = Source{0, 0, offset, false, src.checked};
}

long source_offset() { return src.base + long(src.at); }

// The next line with its line end; false at the end of the file.  A line
// longer than the buffer comes in pieces.
bool source_line(const char** data, size_t* n) {
  for (;;) {
    const char* from = rd.work + src.at;
    size_t left = src.len - src.at;
    const char* nl = left ? static_cast<const char*>(memchr(from, '\n', left)) : nullptr;
    if (nl || (src.eof && left) || (left == kReaderWorkBuffer)) {
      *data = from;
      *n = nl ? size_t(nl - from) + 1 : left;
      src.at += *n;
      return true;
    }
    if (src.eof) return false;
    memmove(rd.work, from, left);
    src.base += long(src.at);
    src.len = left;
    src.at = 0;
    size_t got = fread(rd.work + left, 1, kReaderWorkBuffer - left, rd.f);
    if (got == 0) src.eof = true;
    src.len += got;
  }
}

// The space bar stops a long load; another key waits for its turn.
void keys_look() {
  if (source_offset() - src.checked < kKeyCheckEvery) return;
  src.checked = source_offset();
  if (!screen_key_ready()) return;
  int key = screen_read_key();
  if (key == ' ') {
    rd.stop_loading = true;
  } else {
    kit_push_key(key);
  }
}

// Where the keyword was last found ahead of the lines read: the search
// runs over the buffer once, not line by line.
struct Hits {
  long found;     // file offset of an occurrence, -1 none known
  long clear_to;  // no occurrence begins before this offset (from the search's start)
};
Hits hits;

// 1 when the line at file offset `at` (n bytes, wholly in the buffer)
// holds the keyword.
bool line_has_keyword(long at, size_t n) {
  long end = at + long(n);
  for (;;) {
    if (hits.found >= at && hits.found < end) return hits.found + long(strlen(reader_search_text)) <= end;
    if (hits.found >= end) return false;
    if (hits.found < 0 && hits.clear_to >= end) return false;
    // Search on from here to the end of what the buffer holds.
    long from = std::max(at, hits.clear_to);
    size_t offset = size_t(from - src.base);
    size_t hit = reader_keyword_find(rd.work, src.len, offset);
    if (hit < src.len) {
      hits.found = src.base + long(hit);
    } else {
      hits.found = -1;
      long m = long(strlen(reader_search_text));
      hits.clear_to = src.base + long(src.len) - m + 1;
      if (hits.clear_to < end) hits.clear_to = end;   // the line is whole in the buffer
    }
  }
}

struct Word {
  const char* p;
  size_t n;
};

// Up to `max` blank-separated words of text[0..n).
int split(const char* text, size_t n, Word* w, int max) {
  int count = 0;
  size_t i = 0;
  while (i < n && count < max) {
    while (i < n && text[i] == ' ') i++;
    if (i >= n) break;
    size_t start = i;
    while (i < n && text[i] != ' ') i++;
    w[count++] = Word{text + start, i - start};
  }
  return count;
}

bool word_is(const Word& w, const char* text) { return w.n == strlen(text) && memcmp(w.p, text, w.n) == 0; }

// Text of n bytes into a field of `size`, cut to fit.
void text_copy(char* out, size_t size, const char* text, size_t n) {
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

void word_copy(char* out, size_t size, const Word& w) { text_copy(out, size, w.p, w.n); }

// The message being read.
struct Pending {
  ReaderMsg m;
  int state;          // 2 expecting the header, 3 the subject, 4 the From line, 5 the body
  int status;         // the slot's state byte, 0 unread
  bool has_header;
  bool matched;       // a keyword search found it in a line
  bool cut;           // memory ran out within it: the rest is passed over
  int first_line;     // lines.size() when it began
};

struct Load {
  bool text;          // lines are kept
  bool replay;        // the message is read again to keep its lines
  Pending p;
};

void pending_start(Load& L, long slot) {
  L.p = Pending{};
  L.p.m.slot = slot;
  L.p.state = 2;
  L.p.first_line = int(rd.lines.size());
}

// Drops the lines stored for the message being read.
void pending_drop(Load& L) {
  while (int(rd.lines.size()) > L.p.first_line) {
    dos_mem_free(rd.lines.back());
    rd.lines.pop_back();
  }
}

bool tests_first() { return rd.search != 0 || rd.locate || rd.new_only; }

// Keeps a line; false when memory does not have it.
bool line_store(Load& L, const char* text, size_t n) {
  size_t len = n > size_t(kReaderLineMax) ? size_t(kReaderLineMax) : n;
  void* block = dos_mem_alloc(sizeof(ReaderLine) + len + 1);
  // Room is left for the node of the message the line belongs to.
  if (block && dos_free_memory() < kReaderMargin + long(sizeof(ReaderMsg))) {
    dos_mem_free(block);
    block = nullptr;
  }
  if (!block) return false;
  auto* line = new (block) ReaderLine{};
  line->text = reinterpret_cast<char*>(line + 1);
  memcpy(line->text, text, len);
  line->text[len] = 0;
  line->length = uint16_t(len);
  line->slot = L.p.m.slot;
  rd.lines.push_back(line);
  return true;
}

// A forum message's header lines; `all` false: only whether it has one.
void forum_fields(Pending& p, const char* text, size_t n, bool all) {
  Word w[4];
  if (p.state == 2) {
    int k = split(text, n, w, all ? 4 : 3);
    if (!all) {
      if (k >= 3 && isdigit((unsigned char)w[0].p[0])) {
        p.has_header = true;
        p.state = 5;
      }
      return;
    }
    if (k >= 3 && isdigit((unsigned char)w[0].p[0])) {
      p.m.number = int32_t(strtol(w[0].p, nullptr, 10));
      word_copy(p.m.date, sizeof p.m.date, w[1]);
      if (w[1].n > 7) {
        word_copy(p.m.topic, sizeof p.m.topic, w[2]);
      } else if (k >= 4) {
        word_copy(p.m.topic, sizeof p.m.topic, w[3]);
      }
      p.has_header = true;
      p.state = 3;
    }
  } else if (p.state == 3) {
    text_copy(p.m.subject, sizeof p.m.subject, text, n);
    p.state = 4;
  } else if (p.state == 4) {
    if (memmem(text, n, "From:", 5)) {
      int k = split(text, n, w, 4);
      if (k >= 2) word_copy(p.m.from, sizeof p.m.from, w[1]);
      if (k >= 4) word_copy(p.m.to, sizeof p.m.to, w[3]);
    }
    p.state = 5;
  }
}

bool begins(const Word& w, const char* prefix) {
  size_t k = strlen(prefix);
  return w.n >= k && memcmp(w.p, prefix, k) == 0;
}

// A catalog entry's lines.
void entry_fields(Pending& p, const char* text, size_t n) {
  Word w[6];
  int k = split(text, n, w, 6);
  if (k == 0) return;
  if (word_is(w[0], "Topic:") && k >= 2) {
    word_copy(p.m.topic, sizeof p.m.topic, w[1]);
  } else if (!p.has_header && memmem(text, n, "Name:", 5)) {
    // The title is what follows the word holding "Name:".
    const char* at = static_cast<const char*>(memmem(text, n, "Name:", 5));
    const char* end = text + n;
    while (at < end && *at != ' ') at++;
    while (at < end && *at == ' ') at++;
    text_copy(p.m.subject, sizeof p.m.subject, at, size_t(end - at));
    p.has_header = true;
  } else if (word_is(w[0], "Date:") && k >= 2) {
    bool one_digit = w[1].n >= 2 && w[1].p[1] == '-';
    snprintf(p.m.date, sizeof p.m.date, "%s%.*s %.*s", one_digit ? " " : "", int(w[1].n), w[1].p,
             k >= 3 ? int(w[2].n) : 0, k >= 3 ? w[2].p : "");
    if (k >= 5) word_copy(p.m.from, sizeof p.m.from, w[4]);
  } else if (word_is(w[0], "Size:") && k >= 2) {
    word_copy(p.m.size, sizeof p.m.size, w[1]);
  } else if (word_is(w[0], "Contents:")) {
    snprintf(p.m.size, sizeof p.m.size, "Group");
  }
}

// 1 when the line ends the message: a separator, or the forum prompt (a
// catalog: "ACTION>").
bool ends_message(const char* text, size_t n, bool* action) {
  *action = false;
  size_t i = 0;
  while (i < n && text[i] == ' ') i++;
  if (i == n || (text[i] != '-' && text[i] != 'F' && text[i] != 'A')) return false;
  Word w[3];
  int k = split(text, n, w, 3);
  *action = false;
  if (k == 0) return false;
  if (k == 1 && word_is(w[0], "-*-")) return true;
  if (rd.kind == kForumReader) return begins(w[0], "FORUM>");
  if (word_is(w[0], "ACTION>") && k < 3) {
    *action = true;
    return true;
  }
  return false;
}

// Whether the message read is collected; under a search the lines are
// then read again.
bool qualifies(const Pending& p) {
  if (!p.has_header) return false;
  if (rd.new_only && p.status != 0) return false;
  if (rd.locate && p.m.number < rd.high) return false;
  if (rd.search == kFindKeyword || rd.search == kFindFileKeyword) return p.matched;
  return rd.search == 0 || reader_filter(&p.m, p.status == 0);
}

char mark_for(int status) {
  switch (status) {
    case kSlotDeleted: return '-';
    case kSlotSaved: return '+';
    case kSlotRead: return ' ';
    default: return '*';
  }
}

// The message read is collected: its node in the list (or its share of a
// thread).  false when memory does not have the node.
bool collect(Load& L) {
  Pending& p = L.p;
  if (rd.summary && !rd.in_thread) {
    return thread_summary_add(&p.m, p.status == 0);
  }
  void* block = dos_mem_alloc(sizeof(ReaderMsg));
  if (block && dos_free_memory() < kReaderMargin) {
    dos_mem_free(block);
    block = nullptr;
  }
  if (!block) return false;
  auto* m = new (block) ReaderMsg(p.m);
  m->deleted = p.status == kSlotDeleted;
  m->count = 1;
  if (L.text && int(rd.lines.size()) > p.first_line) {
    m->first_line = p.first_line + 1;
    m->last_line = int(rd.lines.size());
  }
  rd.msgs.push_back(m);
  int index = int(rd.msgs.size());
  for (int i = m->first_line; i >= 1 && i <= m->last_line; i++) {
    rd.lines[size_t(i - 1)]->msg = index;
    rd.lines[size_t(i - 1)]->deleted = m->deleted;
  }
  reader_dir_line(m, mark_for(p.status));
  return true;
}

// The line that opens the message: whether a state byte may go there.
bool slot_line_ok(const char* data, size_t n, size_t content) {
  unsigned char first = (unsigned char)data[0];
  bool state_byte = first == kSlotRead || first == kSlotSaved || first == kSlotDeleted;
  return n > content && ((content == 0 && first == '\r') || (content == 1 && state_byte));
}

}  // namespace

void reader_dir_line(ReaderMsg* m, char mark) {
  if (rd.kind == kForumReader) {
    snprintf(m->dir, sizeof m->dir, "%c %-6.6s %-6.6s %-12.12s %-12.12s %-3.3s %-30.30s", mark,
             std::to_string(m->number).c_str(), m->date, m->from, m->to, m->topic, m->subject);
  } else {
    snprintf(m->dir, sizeof m->dir, "%c %-30.30s   %-3.3s   %-11.11s   %-12.12s  %7.7s", mark, m->subject,
             m->topic, m->date, m->from, m->size);
  }
}

void reader_free_block() {
  for (ReaderLine* l : rd.lines) dos_mem_free(l);
  rd.lines.clear();
  if (!(rd.summary && !rd.in_thread)) {
    for (ReaderMsg* m : rd.msgs) dos_mem_free(m);
  }
  rd.msgs.clear();
}

int reader_load_block_at(long start, bool text) {
  reader_free_block();
  rd.dir_only = !text;
  rd.next_start = -1;
  rd.stop_loading = false;
  src = Source{0, 0, -1, false, start};
  source_seek(start);
  hits = Hits{};
  bool keyword = rd.search == kFindKeyword || rd.search == kFindFileKeyword;
  Load L{};
  L.text = text;
  pending_start(L, start);
  const char* data;
  size_t n;
  char buf[kReaderLineMax + 1];
  for (;;) {
    bool got = source_line(&data, &n);
    long after = source_offset();
    size_t content = got ? n : 0;
    while (content > 0 && (data[content - 1] == '\n' || data[content - 1] == '\r')) content--;
    const char* line = data;
    if (got && after - long(n) == L.p.m.slot) L.p.m.slot_ok = slot_line_ok(data, n, content);
    // A state byte while the header is expected: the message's state; the
    // byte shows as a blank.
    unsigned char b0 = content ? (unsigned char)data[0] : 0;
    bool state_byte = got && L.p.state <= 2 && (b0 == kSlotRead || b0 == kSlotSaved || b0 == kSlotDeleted);
    size_t len = content > size_t(kReaderLineMax) ? size_t(kReaderLineMax) : content;
    if (state_byte) {
      L.p.status = b0;
      memcpy(buf, data, len);
      buf[0] = ' ';
      line = buf;
    }
    bool action = false;
    bool end = !got || ends_message(line, len, &action);
    if (got && !end && !state_byte) {
      if (rd.kind == kForumReader) {
        if (L.p.state < 5) forum_fields(L.p, line, len, !keyword || L.replay);
      } else {
        entry_fields(L.p, line, len);
      }
      if (keyword && !L.p.matched && !L.replay) L.p.matched = line_has_keyword(after - long(n), content);
    }
    bool keep = text && !L.p.cut && (L.replay || !tests_first());
    if (got && keep && !line_store(L, action ? "-*-" : line, action ? 3 : len)) {
      if (rd.msgs.empty() && !rd.summary) {
        L.p.cut = true;   // one message larger than memory: what fits of it
      } else {
        pending_drop(L);
        rd.next_start = L.p.m.slot;
        break;
      }
    }
    if (end) {
      if (L.replay || qualifies(L.p)) {
        if (!L.replay && text && tests_first()) {
          // Read it again, keeping its lines.
          long slot = L.p.m.slot;
          source_seek(slot);
          pending_start(L, slot);
          L.replay = true;
          continue;
        }
        if (rd.locate) rd.locate = false;
        if (!collect(L)) {
          pending_drop(L);
          rd.next_start = L.p.m.slot;
          break;
        }
      } else {
        pending_drop(L);
      }
      L.replay = false;
      if (!got) break;
      if (L.p.cut) {
        rd.next_start = after;
        break;
      }
      pending_start(L, after);
      keys_look();
      if (rd.stop_loading) break;
    }
  }
  if (rd.summary && !rd.in_thread) thread_summary_finish();
  return rd.msgs.empty() ? 1 : 0;
}

int reader_load_block(int which) {
  // The thread summary holds the whole file in one block.
  if (rd.summary && !rd.in_thread && which != kBlockCurrent) {
    kit_beep();
    return 1;
  }
  int was = rd.block;
  long was_start = rd.blocks[was];
  int block = was;
  if (which == kBlockNext) {
    if (rd.next_start < 0 || block + 1 >= kReaderBlocks) {
      kit_beep();
      return 1;
    }
    rd.blocks[++block] = rd.next_start;
  } else if (which == kBlockPrevious) {
    if (block == 0) {
      kit_beep();
      return 1;
    }
    block--;
  } else if (which == kBlockFirst) {
    block = 0;
    rd.blocks[0] = 0;
    rd.locate = false;
  }
  rd.block = block;
  rd.block_count = block + 1;
  reader_load_block_at(rd.blocks[block], !rd.dir_only);
  if (rd.msgs.empty() && which != kBlockCurrent) {
    // Nothing there (the rest of the file holds no message): the block
    // before stays.
    rd.block = was;
    rd.block_count = was + 1;
    rd.blocks[was] = was_start;
    reader_load_block_at(was_start, !rd.dir_only);
    kit_beep();
    return 1;
  }
  return 0;
}

int reader_open_text(int msg) {
  ReaderMsg* m = rd.msgs[size_t(msg - 1)];
  long slot = m->slot;
  reader_status(rd.kind == kForumReader ? "Loading Text of Messages... Please wait .... "
                                        : "Loading File Descriptions... Please wait .... ");
  if (slot != rd.blocks[rd.block] && rd.block + 1 < kReaderBlocks) rd.block++;
  rd.blocks[rd.block] = slot;
  rd.block_count = rd.block + 1;
  return reader_load_block_at(slot, true);
}
