// reader/reader.cpp -- the reader session: opening, the keys of both views,
// and closing with the marker, the unread count and the exit action.
#include "reader/reader.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "kit/keys.h"
#include "platform/dos.h"
#include "reader/reader_state.h"
#include "shell/reader_items.h"
#include "store/forums.h"
#include "store/mailbox.h"
#include "store/sigs.h"

// Runs one reader session on a forum or catalog file, with all its state in `rd`. reader_run sets
// the state from the mode and the current SIG's settings, first_load collects the opening block,
// and a loop then sends each key through reversed() to directory_key or message_key, whichever
// view is up. Both pass keys they do not know to common_key. Leaving only sets a flag; once the
// loop ends, close_session saves the counters, frees the memory, closes the file and then purges
// or erases it if asked.
Reader rd;

namespace {

// Keys without a character are 256 plus their scan code, so none can equal a character: kAltX is
// 256 + 45 = 301, which upper() leaves alone.
enum : int {
  kAlt0 = 256 + 0x81, kAltE = 256 + 0x12, kAltP = 256 + 0x19, kAltS = 256 + 0x1F,
  kAltT = 256 + 0x14, kAltW = 256 + 0x11, kAltX = 256 + 0x2D, kAltZ = 256 + 0x2C,
  kAltF9 = 256 + 0x70, kCtrlHome = 256 + 0x77, kCtrlPgUp = 256 + 0x84,
};

constexpr int kPage = 22;

int upper(int key) { return key >= 'a' && key <= 'z' ? key - 32 : key; }

// REVERSE SCAN turns the movement keys round (Up and Down in the directory only).
int reversed(int key) {
  if (!rd.reverse) return key;
  switch (key) {
    case kKeyHome: return kKeyEnd;
    case kKeyEnd: return kKeyHome;
    case kKeyPgUp: return kKeyPgDn;
    case kKeyPgDn: return kKeyPgUp;
    case kKeyUp: return rd.view == kViewDirectory ? kKeyDown : key;
    case kKeyDown: return rd.view == kViewDirectory ? kKeyUp : key;
    default: return key;
  }
}

// Relies on the numbering in ReaderMode: searches fill 4 to 14, forum and catalog alike, while
// thread summary (15) and reverse scan (16) lie outside. Takes the mode without its scan-all 100.
bool is_search(int base) { return base >= kFindTopic && base <= kFindMine; }

void status_loading(const char* prefix) {
  char text[200];
  if (rd.locate) {
    snprintf(text, sizeof text, "Locating ...");
  } else if (rd.search != 0) {
    snprintf(text, sizeof text, "%sSearching for %s... (hit SPACE BAR to abort)", prefix, reader_search_text);
  } else {
    snprintf(text, sizeof text, "%sLoading %s Directory...", prefix, rd.title);
  }
  reader_status(text);
}

// Another block: the directory from its first line (or its last, going back).
void block_move(int which, bool to_end) {
  reader_status(which == kBlockPrevious ? "Re-Loading Last Block... Please wait .... "
                                        : "Loading Next Block... Please wait .... ");
  if (reader_load_block(which) != 0) {
    reader_draw();
    return;
  }
  int n = int(rd.msgs.size());
  rd.top = 1;
  // The message view is kept only when the new block stored text lines; a block of directory lines
  // alone falls through to the directory.
  if (rd.view == kViewMessage && !rd.lines.empty()) {
    rd.pos = to_end ? int(rd.lines.size()) - kPage + 1 : 1;
    reader_draw_page();
    return;
  }
  rd.view = kViewDirectory;
  reader_show_directory(to_end ? n : 1);
}

void first_block() {
  reader_status("Loading First Block... Please wait .... ");
  reader_load_block(kBlockFirst);
  rd.top = 1;
  if (rd.view == kViewMessage && !rd.lines.empty()) {
    rd.pos = 1;
    reader_draw_page();
  } else {
    reader_show_directory(1);
  }
}

// F2 after a thread ran off the block: the next block, searched from its top.
void thread_in_next_block() {
  if (!rd.thread_next_block) {
    kit_beep();
    return;
  }
  // Cleared before the search, because reader_follow_thread may set it again; the test below then
  // tells that the thread was not settled in this block either.
  rd.thread_next_block = false;
  reader_status("Loading Next Block... Please wait .... ");
  if (reader_load_block(kBlockNext) != 0) {
    reader_draw();
    return;
  }
  rd.top = 1;
  rd.cur = 1;
  rd.view = kViewDirectory;
  reader_follow_thread(true);
  if (rd.thread_next_block) {
    reader_show_directory(1);
    reader_status(" End of Thread in this block.  Press F2 to scan next block.");
  }
}

// Only notes the wish: the key loop in reader_run stops at its next test of rd.quit, and
// close_session carries the action out.
void leave(int action) {
  rd.exit_action = action;
  rd.quit = true;
}

// Opens the current directory line: its text, or a thread of the summary.
bool open_current() {
  if (rd.msgs.empty()) return false;
  if (rd.summary && !rd.in_thread) {
    thread_open(rd.cur);
    // False although something opened: a thread brings up a list, not a text, so callers must not
    // go on to print or reply.
    return false;
  }
  if (rd.dir_only) {
    if (reader_open_text(rd.cur) != 0) {
      kit_beep();
      reader_load_block(kBlockCurrent);
      reader_show_directory(1);
      return false;
    }
    // The text block was read from the chosen message on, so that message is now number 1,
    // whatever its line was in the directory.
    reader_show_message(1);
    return true;
  }
  reader_show_message(rd.cur);
  return rd.view == kViewMessage;
}

// The keys both views share; false when the key is none of them.
bool common_key(int key) {
  switch (upper(key)) {
    case 'D':
    case kKeyF5: reader_mark(kMarkDelete); return true;
    // Undeleting writes the read byte, so a message deleted while unread comes back as read.
    case 'U':
    case kKeyF6: reader_mark(kMarkUndelete); return true;
    case 'S':
    case kAltS: reader_mark(kMarkSave); return true;
    case kKeyF7: reader_search(false); return true;
    case kKeyF8: reader_search(true); return true;
    case kKeyF1: reader_search_next(); return true;
    case kAltX: leave(kExitPurge); return true;
    case kAltZ: leave(kExitZap); return true;
    case kAltE: leave(kExitErase); return true;
    case kAlt0:
      // Only the count goes to zero; the messages keep their unread marks. Reading one later still
      // takes 1 off, so the count can fall below zero until close_session raises it to 0.
      rd.unread = 0;
      return true;
    // reversed() has no case for these two, so they lead to the first block in REVERSE SCAN as
    // well.
    case kCtrlHome:
    case kCtrlPgUp: first_block(); return true;
    case kKeyF2: thread_in_next_block(); return true;
    case kKeyEsc:
      // Inside a thread: back to the thread summary.
      if (rd.in_thread) {
        thread_close();
      } else {
        leave(kExitNone);
      }
      return true;
    default: return false;
  }
}

void directory_key(int key) {
  int n = int(rd.msgs.size());
  switch (upper(key)) {
    case kKeyEnter:
    case 'R': open_current(); return;
    case 'P':
    case kAltP:
      if (open_current()) reader_print();
      return;
    case kKeyF9:
      if (open_current()) reader_reply(false);
      return;
    case kKeyF10:
      if (open_current()) reader_reply_private();
      return;
    case kKeyUp:
      if (rd.cur > 1) reader_show_directory(rd.cur - 1);
      return;
    case kKeyDown:
      if (rd.cur < n) reader_show_directory(rd.cur + 1);
      return;
    case kKeyPgUp:
      if (rd.cur == 1) {
        block_move(kBlockPrevious, true);
      } else {
        rd.top = rd.top - kPage < 1 ? 1 : rd.top - kPage;
        reader_show_directory(rd.cur - kPage);
      }
      return;
    case kKeyPgDn:
      if (rd.cur == n) {
        block_move(kBlockNext, false);
      } else {
        // The top line that just fills the last page: 50 messages give 29, so paging on from top
        // 20 stops at 29 and not 42. Fewer than 22 messages give 1.
        int last_top = n - kPage + 1 < 1 ? 1 : n - kPage + 1;
        rd.top = rd.top + kPage > last_top ? last_top : rd.top + kPage;
        reader_show_directory(rd.cur + kPage);
      }
      return;
    case kKeyHome:
      rd.top = 1;
      reader_show_directory(1);
      return;
    case kKeyEnd:
      rd.top = n - kPage + 1 < 1 ? 1 : n - kPage + 1;
      reader_show_directory(n);
      return;
    case 'T':
    case 'W':
    case kAltT:
    // These need a message's text on view, so here they ring the bell instead of bringing up the
    // help.
    case kAltW: kit_beep(); return;
    default:
      if (!common_key(key)) reader_help();
  }
}

// The line a page of the current message after `pos` starts at: 22 lines
// on, but no further than the next message.
int page_after() {
  int next = rd.pos + kPage;
  for (int i = rd.pos; i < next && i <= int(rd.lines.size()); i++) {
    if (rd.lines[size_t(i - 1)]->msg != rd.shown) return i;
    ReaderMsg* m = rd.msgs[size_t(rd.shown - 1)];
    if (i == m->last_line) return i + 1;
  }
  return next;
}

// The line the page before starts at: within the message 22 lines back,
// or the last page of the message before.
int page_before() {
  ReaderMsg* m = rd.msgs[size_t(rd.shown - 1)];
  if (rd.pos > m->first_line) return rd.pos - kPage < m->first_line ? m->first_line : rd.pos - kPage;
  // No message before this one in the block: 0 makes message_key load the previous block.
  if (rd.shown == 1) return 0;
  ReaderMsg* p = rd.msgs[size_t(rd.shown - 2)];
  int length = p->last_line - p->first_line;
  return p->first_line + length / kPage * kPage;
}

void message_key(int key) {
  int n = int(rd.lines.size());
  switch (upper(key)) {
    case kKeyEnter: reader_show_directory(rd.shown); return;
    case 'B':
    case kKeyPgUp: {
      int before = page_before();
      if (before < 1) {
        block_move(kBlockPrevious, true);
      } else {
        rd.pos = before;
        reader_draw_page();
      }
      return;
    }
    case 'N':
    case kKeyPgDn: {
      int after = page_after();
      if (after > n) {
        block_move(kBlockNext, false);
      } else {
        rd.pos = after;
        reader_draw_page();
      }
      return;
    }
    case kKeyUp:
      if (rd.pos > 1) rd.pos--;
      reader_draw_page();
      return;
    case kKeyHome:
      rd.pos = 1;
      reader_draw_page();
      return;
    case kKeyEnd:
      // Home and End span the whole block, not just the message shown: 100 lines give 79, and a
      // block shorter than a page gives 1.
      rd.pos = n - kPage + 1 < 1 ? 1 : n - kPage + 1;
      reader_draw_page();
      return;
    case 'C': reader_follow_reference(); return;
    case 'T':
    case kAltT: reader_follow_thread(false); return;
    case 'W':
    case kAltW: reader_write_to_file(); return;
    case 'P':
    case kAltP: reader_print(); return;
    case 'R':
    case kKeyF9: reader_reply(false); return;
    case kAltF9: reader_reply(true); return;
    case kKeyF10: reader_reply_private(); return;
    // The result is dropped, so an unknown key does nothing here, where the directory would show
    // the help.
    default: common_key(key);
  }
}

void nothing_found() {
  char text[160];
  if (rd.search != 0) {
    snprintf(text, sizeof text, "None found %s\"%s\".  Press any key to continue...", reader_kind_words(),
             reader_search_text);
  } else {
    snprintf(text, sizeof text, "Nothing NEW found in \"%s\".  Press any key to continue...", rd.path);
  }
  reader_status(text);
  kit_get_key();
}

// The first block, or for REVERSE SCAN the last one.
void first_load(long begin) {
  rd.blocks[0] = begin;
  rd.block = 0;
  rd.block_count = 1;
  status_loading("");
  reader_load_block_at(begin, !rd.scan_all);
  if (!rd.reverse) return;
  // Reads block after block, so the last one stays loaded. It ends at the end of the file
  // (next_start is -1), when all 63 starts are used, or when the space bar stopped a load.
  for (int k = 1; rd.next_start >= 0 && rd.block + 1 < kReaderBlocks && !rd.stop_loading; k++) {
    char prefix[80] = "Still ";
    // Round k shows k - 1 dots, at most 59, so "Still " and the dots stay within the 80 bytes.
    for (int dot = 1; dot < k && dot < 60; dot++) strcat(prefix, ".");
    status_loading(prefix);
    long next = rd.next_start;
    rd.blocks[++rd.block] = next;
    rd.block_count = rd.block + 1;
    reader_load_block_at(next, true);
  }
}

void close_session() {
  int sig = current_sig;
  // The number and the offset are saved as a pair, since reader_mark_read takes both from the same
  // message. A kFindMine session leaves the marker where it was.
  if (rd.kind == kForumReader && rd.changed && rd.mode != kFindMine) {
    cfg->SigHighMsg[sig] = rd.high;
    cfg->SigDiskPtr[sig] = rd.disk;
    settings_dirty = 1;
  }
  // The file must be closed before the purge or erase below, which work on it by path. It is null
  // when opening failed, as reader_run calls this then too.
  if (rd.f) fclose(rd.f);
  rd.f = nullptr;
  reader_free_block();   // a thread's messages, or the summary's lines (the thread list's)
  for (ReaderMsg* t : rd.threads) dos_mem_free(t);
  rd.threads.clear();
  rd.msgs.clear();
  if (rd.work) dos_mem_free(rd.work);
  rd.work = nullptr;
  int16_t unread = int16_t(rd.unread < 0 ? 0 : rd.unread);
  if (unread != cfg->SigNewCount[sig]) {
    cfg->SigNewCount[sig] = unread;
    settings_dirty = 1;
  }
  if (rd.exit_action == kExitPurge || rd.exit_action == kExitZap) {
    reader_status("Purging messages... please wait...");
    forum_purge(rd.path, rd.exit_action == kExitZap ? 1 : 0);
  } else if (rd.exit_action == kExitErase) {
    forum_erase(rd.path);
  }
}

}  // namespace

// Drops the pointers without freeing what they point to or closing the file, so a session must
// have gone through close_session first.
void forum_reader_reset() {
  rd.lines.clear();
  rd.msgs.clear();
  rd.threads.clear();
  rd = Reader{};
}

int reader_run(const char* file, const char* title, int mode, long start) {
  mail_clear();
  forum_reader_reset();
  rd.work = static_cast<char*>(dos_mem_alloc(kReaderWorkBuffer));
  if (!rd.work) {
    kit_beep();
    return 1;
  }
  // Takes the scan-all 100 off: 101 is the catalog as 1 is, and 104 the same topic search as 4.
  int base = mode % 100;
  rd.mode = mode;
  bool database = base == kReadNewFiles || base == kFindFileTopic || base == kFindFileDate ||
                  base == kFindFileKeyword || base == kFindAuthor;
  rd.kind = database ? kDatabaseReader : kForumReader;
  rd.search = is_search(base) ? base : 0;
  rd.scan_all = mode >= kScanAll || mode == kThreadSummary;
  rd.summary = mode == kThreadSummary;
  rd.reverse = mode == kReverseScan;
  snprintf(rd.path, sizeof rd.path, "%s", file);
  snprintf(rd.title, sizeof rd.title, "%s", title);
  int sig = current_sig;
  // Copied before the file is opened: close_session also runs when that fails, and would otherwise
  // store an unread count of 0.
  rd.high = cfg->SigHighMsg[sig];
  rd.disk = cfg->SigDiskPtr[sig];
  rd.unread = cfg->SigNewCount[sig];
  reader_search_prepare();
  // Open for update, as status bytes are written in place, and binary, so that stored offsets
  // match the file's bytes.
  rd.f = dos_fopen(file, "r+b");
  if (!rd.f) {
    kit_beep();
    close_session();
    return 0;
  }
  long begin = 0;
  // 1 is a signal and not an offset: a forum is then searched by message number, a catalog for new
  // entries.
  if (start == 1) {
    if (rd.kind == kForumReader) {
      rd.locate = true;
    } else {
      rd.new_only = true;
      snprintf(rd.title, sizeof rd.title, "NEW Files");
    }
  } else if (rd.kind == kForumReader && start >= 2) {
    // A marker past the end of a file that a purge made shorter: from the top.
    if (start < dos_file_size(file)) {
      begin = start;
    } else {
      kit_beep();
      rd.disk = 0;
      rd.high = 1;
      // Makes close_session save the reset marker even if no message is read.
      rd.changed = true;
    }
  }
  first_load(begin);
  if (rd.msgs.empty()) {
    nothing_found();
  } else {
    rd.top = 1;
    reader_show_directory(rd.reverse ? int(rd.msgs.size()) : 1);
    while (!rd.quit) {
      // Turned round before the view is chosen, so both key handlers see movement keys by their
      // effect and need no test for REVERSE SCAN.
      int key = reversed(kit_get_key());
      if (rd.view == kViewDirectory) {
        directory_key(key);
      } else {
        message_key(key);
      }
    }
  }
  close_session();
  return 0;
}
