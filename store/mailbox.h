// store/mailbox.h -- the mailbox: EMAIL.DAT, EMAIL.TXT and the side files.
//
// EMAIL.DAT is a run of 503-byte records.  Record 0 is the header (number 0,
// done_number = the last item number given out); records 1 and up are items
// in the order they were appended.  Little-endian, NUL-terminated strings in
// fixed fields.
//
//   offset  width      field        meaning
//   0       int16      number       item number, 1 and up; 0 = the header
//   2       int16      done_number  0 while waiting to go out; = number when
//                                   received, sent or failed; header: counter
//   4       int16      kind         MailKind
//   6       int16      sig_index    SIG of kinds 2, 3 and 4
//   8       int16      state        MailState
//   10      int32      reply_to     forum message answered by a reply
//   14      char[13]   from_id      sender, upper case
//   27      char[13]   to_id        recipient; "INTERNET", a list file, "DAT"/"ART" ...
//   40      char[41]   subject
//   81      char[20]   status       "UNREAD", "READ", "PENDING", "PENDING_CC",
//                                   "SENT", "FAILED", or a topic name
//   101     char[8]    date         DD-MON
//   109     char[128]  file_name    attached, downloaded or uploaded file
//   237     int16      attachment   0 none, 1 a file, n > 1 a FAX of n-1 pages
//   239     int32      text_offset  start of a received text in EMAIL.TXT
//   243     int32      text_length  its length including the 7-byte separator
//   247     24 bytes   reserved     kept as read
//   271     char[232]  address      Internet address (kind 5), or the member
//                                   choice of a file-group download
//
// EMAIL.TXT holds the received texts, each followed by "\r\n-*-\r\n"; a new
// file holds "\r\n".  Outgoing items keep their text in "M%d.mai", a carbon
// copy list in "M%d.cc" and upload keywords in "M%d.key" (n = number).
//
// Every operation opens EMAIL.DAT, works and closes it.  The current record
// (`mailbox.rec`) and its file offset (`mailbox.pos`) are program-wide.
//
// Crash safety: mail_append writes the record first and the header counter
// second; mailbox_open repairs what a kill between the two leaves behind (a
// torn record at the end is cut off, a counter below the highest number is
// raised); a repair that cannot be written is reported, and the numbers
// given out stay unique all the same.  A pack's new index takes the place of
// EMAIL.DAT in one rename.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/settings.h"

constexpr int kMailRecordSize = 503;
constexpr int kMailTextMax = 31000;     // most of a text the viewer gets
constexpr int kMailCopyMax = 64000;     // most of a text copied out
constexpr int kMailListMax = 301;       // rows of one listing

#pragma pack(push, 1)
struct mail_record {
  int16_t number;
  int16_t done_number;
  int16_t kind;
  int16_t sig_index;
  int16_t state;
  int32_t reply_to;
  char from_id[13];
  char to_id[13];
  char subject[41];
  char status[20];
  char date[8];
  char file_name[128];
  int16_t attachment;
  int32_t text_offset;
  int32_t text_length;
  uint8_t reserved[24];
  char address[232];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "records are little-endian images");
static_assert(sizeof(mail_record) == kMailRecordSize);
static_assert(offsetof(mail_record, done_number) == 2);
static_assert(offsetof(mail_record, kind) == 4);
static_assert(offsetof(mail_record, sig_index) == 6);
static_assert(offsetof(mail_record, state) == 8);
static_assert(offsetof(mail_record, reply_to) == 10);
static_assert(offsetof(mail_record, from_id) == 14);
static_assert(offsetof(mail_record, to_id) == 27);
static_assert(offsetof(mail_record, subject) == 40);
static_assert(offsetof(mail_record, status) == 81);
static_assert(offsetof(mail_record, date) == 101);
static_assert(offsetof(mail_record, file_name) == 109);
static_assert(offsetof(mail_record, attachment) == 237);
static_assert(offsetof(mail_record, text_offset) == 239);
static_assert(offsetof(mail_record, text_length) == 243);
static_assert(offsetof(mail_record, reserved) == 247);
static_assert(offsetof(mail_record, address) == 271);

enum MailKind : int16_t {
  kKindFileMail = -1,   // mail carrying a file (or a FAX)
  kKindMail = 0,
  kKindReserved = 1,    // counted as mail; nothing creates it
  kKindForum = 2,
  kKindDownload = 3,
  kKindUpload = 4,
  kKindInternet = 5,
  kKindListUpdate = 10,
};

enum MailState : int16_t {
  kStatePending = 0,
  kStateSent = 1,
  kStateFailed = 2,
  kStateDeleted = 3,
  kStateRead = 15,
  kStateUnread = 16,
};

// Selection modes of mail_first / mail_next / mail_previous / mail_list.
enum MailMode {
  kModeNew = 1,        // unread received mail, marked read when stepped on
  kModeUnsent = 2,     // pending outgoing items
  kModeRead = 3,       // received mail already read
  kModeAll = 4,        // everything but pending items
  kModeCountUnread = 5,// mail_list only: counts unread_count
  kModeSigFiles = 6,   // kind mailbox.sig_files_kind of the current SIG
};

// What the composer is writing (mail_new_outgoing).
enum MailOrigin {
  kOriginMail,        // ordinary mail ("INTERNET" as recipient makes it kind 5)
  kOriginFileMail,    // mail with a file to send
  kOriginInternet,    // Internet mail: the recipient text is the address
  kOriginForum,       // forum message or reply in the current SIG
  kOriginUpload,      // upload to a database of the current SIG
  kOriginListUpdate,  // change of a distribution list
};

// Work counts for a session, filled by mail_count_pending; the session plan
// cuts them down by its switches.
struct MailCounts {
  int16_t pending_mail;       // kinds 0 and -1
  int16_t pending_kind1;
  int16_t pending_internet;
  int16_t pending_lists;
  int16_t pending_posts;
  int16_t sig_pending_posts[kMaxSigs];
  int16_t pending_downloads;
  int16_t sig_pending_downloads[kMaxSigs];
  int16_t pending_uploads;
  int16_t sig_pending_uploads[kMaxSigs];
};
extern MailCounts mail_counts;

// Calls into the shell.  Null entries do nothing (key_waiting: no key).
struct MailHooks {
  void (*row)(const mail_record& rec);   // the scanner's row writer
  int (*key_waiting)();                  // 1 stops a listing
  void (*close_viewer)();                // after a requeue (pushes Esc)
};
void mail_hooks_install(const MailHooks& hooks);

struct Mailbox {
  mail_record rec;       // the current record
  long pos;              // its offset in EMAIL.DAT
  int16_t last_number;   // the header's counter, in memory
  int16_t unread_count;  // received items still "UNREAD"
  int16_t sig_files_kind;// kind chosen by mode 6 (3 downloads, 4 uploads)
  int16_t sig_menu_open; // a SIG's menu is open (file_copy_text fails quietly)
  int16_t text_loaded;   // mail_text_load filled `text`
  int32_t text_size;     // bytes in `text`
  char text[kMailTextMax + 7];   // the viewer's copy of a received text
};
extern Mailbox mailbox;
void mailbox_reset();    // state back to start (tests)

// File names.
constexpr const char* kEmailDat = "EMAIL.DAT";
constexpr const char* kEmailTxt = "EMAIL.TXT";
constexpr const char* kMailPackTmp = "MAILPACK.TMP";
constexpr const char* kMailCopyFile = "mytest.txt";
constexpr const char* kTextSeparator = "\r\n-*-\r\n";
constexpr int kTextSeparatorLength = 7;

// --- file and record ---
void mailbox_startup();        // SIG table, open, EMAIL.TXT, unread count
int mailbox_open();            // 0 read (repaired when needed) / 1 created
int mailbox_create();
void email_txt_ensure();       // exits (code 0) when EMAIL.TXT cannot be made
int mail_read_header();
int mail_reread();
int mail_rewrite();
int mail_append();             // numbers must be given out by the caller
int mail_update_counter();
void mail_clear();
int mail_find_number(int n);                   // 0 found
int mail_find_pending(int kind, int sig);      // 1 found
int mail_find_list_update(const char* list);   // 1 found
void mail_count_pending(int stopped);          // stopped: the session's stop flag
int mail_mark_sent(int failed);
void mail_mark_read();
void mail_delete();
void mail_requeue(const char* to, const char* subject);
void mail_set_file_name(const char* name);
int mail_pack(int mode);       // 0 purge all, 1 sent, 2 received read

// --- selection ---
// Stepping returns 1 when an item was found and made current (marked read
// when the mode says so, its text loaded when it is a received one).
// mail_next finding nothing leaves the current item as it is;
// mail_previous finding nothing goes back to position 0 with an empty buffer.
int mail_first(int mode);      // 1 found
int mail_next(int mode);
int mail_previous(int mode);
int mail_list(int mode);       // rows handed to the row writer
int mail_list_updates();
int mail_is_mail_kind(int kind);   // kinds -1, 0, 1, 5

// --- texts ---
int mail_text_load();
int mail_text_to_file();
int mail_text_append_to_file(const char* path);
int file_is_binary(const char* path);              // 1 binary or missing
int file_copy_text(const char* source, const char* target);
int print_file(const char* path);

// --- new items ---
int mail_new_outgoing(const char* to, const char* subject, const char* file,
                      const char* status, MailOrigin origin, int32_t reply_to = 0);
// The caller fills from_id, to_id, status, subject, date, file_name and
// address; a download typed by name gets today's date as to_id and
// "UNKNOWN" as sender and date.
int mail_new_download_request(bool typed_by_name = false);
void mail_new_upload(const char* file);
int mail_new_message_file();   // "M%d.mai" for the next number; returns it
void mail_today(char out[8]);  // today as DD-MON, a blank before days 1-9

// A carbon copy list is one line of at most this many characters (its CR LF aside).
constexpr size_t kCarbonCopyLineMax = 255;

// Side file of item n: "M%d.mai", "M%d.cc", "M%d.key".
void mail_side_name(char* out, size_t size, int n, const char* ext);
