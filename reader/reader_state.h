// reader/reader_state.h -- the reader session's state and what its modules
// share (within the reader).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "reader/reader.h"

// One stored line of the block; its text (status byte and line end as
// blanks, at most 254 characters) follows the node in the same allocation.
struct ReaderLine {
  int msg;            // its message's index in the block, from 1
  bool deleted;
  uint16_t length;
  long slot;          // its message's status slot
  char* text;
};

// One message (catalog entry, or thread) of the block.
struct ReaderMsg {
  int first_line;     // index of its first stored line, from 1; 0 none stored
  int last_line;
  int count;          // thread summary: messages in the thread
  int unread_count;   // thread summary: unread ones among them
  bool deleted;
  bool slot_ok;       // the slot line is one a state byte may go to
  long slot;          // its status slot's offset
  int32_t number;
  char date[20];
  char from[13], to[13];   // sender and recipient; uploader in from
  char topic[20];
  char subject[90];        // title of a catalog entry; a thread's subject
  char size[12];
  char dir[96];            // the directory line: mark, then the fields
};

// The messages of one thread, opened from the thread summary.
constexpr int kFindThread = 98;

enum ReaderKind { kForumReader, kDatabaseReader };
enum ExitAction { kExitNone, kExitPurge, kExitZap, kExitErase };
enum View { kViewDirectory, kViewMessage };

struct Reader {
  int kind;
  int mode;                 // as given
  int search;               // the search mode in force, 0 none
  bool scan_all;            // the first pass holds directory lines only
  bool dir_only;            // this block has no text
  bool reverse;             // REVERSE SCAN: movement keys exchanged
  bool summary;             // the directory shows threads
  bool in_thread;           // a thread opened from the summary
  bool new_only;            // NEW Files: entries with a state byte are passed
  bool locate;              // by number: messages below `high` passed over
  bool stop_loading;        // the space bar stopped a load
  char path[64];
  char title[40];
  FILE* f;
  char* work;               // the work buffer: the file's bytes as read
  std::vector<ReaderLine*> lines;
  std::vector<ReaderMsg*> msgs;
  std::vector<ReaderMsg*> threads;   // the thread list while a summary is open
  int view;
  int cur, top;             // directory: current and first line shown
  int pos;                  // message view: first line of the page
  int shown;                // message view: the message shown
  long blocks[kReaderBlocks];
  int block, block_count;
  long next_start;          // where the next block begins; -1 the end of the file
  int32_t high;             // copies of SigHighMsg and SigDiskPtr
  int32_t disk;
  bool changed;
  int exit_action;
  int unread;               // the SIG's unread count as the reader keeps it
  // The in-block search of F7 / F8 / F1, and the thread that T follows.
  char find[64];
  bool find_exact;
  char thread_text[90];
  bool thread_next_block;   // F2 would go on in the next block
  bool quit;
  int thread_index;         // the summary line a thread was opened from
};

extern Reader rd;

// --- blocks (reader/block.cpp) ---
int reader_load_block_at(long start, bool text);   // 0 something collected
enum BlockWhich { kBlockCurrent, kBlockPrevious, kBlockNext, kBlockFirst };
int reader_load_block(int which);                  // 0 loaded; 1 a bell, nothing changed
void reader_free_block();
int reader_open_text(int msg);   // scan-all: the text block from that message; 0 done
// The directory line of a message from its fields and mark.
void reader_dir_line(ReaderMsg* m, char mark);
const char* reader_kind_words();   // "in Topic ", "since " ... of the search

// --- the search filter (reader/search.cpp) ---
bool reader_filter(const ReaderMsg* m, bool unread);
void reader_search_prepare();      // the keyword's table, the reference date
// The first place at or after `from` in data[0..n) holding the keyword in
// upper case, or n.
size_t reader_keyword_find(const char* data, size_t n, size_t from);

// --- views (reader/views.cpp) ---
void reader_draw();
void reader_show_directory(int line);
void reader_show_message(int msg);
void reader_draw_page();
void reader_status(const char* text);
void reader_status_directory();
void reader_status_message();
void reader_help();

// --- marks (reader/marks.cpp) ---
enum MarkKind { kMarkDelete, kMarkUndelete, kMarkSave };
void reader_mark(int kind);
void reader_mark_read(int msg);    // shown: unread becomes read
int reader_set_slot(ReaderMsg* m, int byte);   // 0 written

// --- searches and threads (reader/search.cpp, reader/threads.cpp) ---
void reader_search(bool exact);
void reader_search_next();
void reader_follow_reference();
void reader_follow_thread(bool from_top);
bool thread_summary_add(const ReaderMsg* m, bool unread);   // false: no memory for a thread
void thread_summary_finish();
void thread_open(int line);
void thread_close();
void thread_mark(int kind);

// --- answers (reader/answers.cpp) ---
int reader_message_text(const char* append_to);   // null: "TMPTXT.$$$"; 0 written
void reader_write_to_file();
void reader_print();
void reader_reply(bool quoting);
void reader_reply_private();
void reader_mark_download();

// The current message (directory line or the one shown), null when none.
ReaderMsg* reader_current();
int reader_current_index();
