// store/mail_import.cpp -- cutting a mail capture into mailbox items.
//
// The capture is read in pieces of at most 89 bytes (a line, or the next
// part of a longer one).  Each piece is split into words and goes through
// the reader's states:
//
//   between (10)     page breaks and listing lines; "From:" starts a message,
//                    "MAIN>" ends the mail part of the capture
//   after From (11)  "To:" names the recipient; other lines give dates
//   after To (12)    "Subj:" opens the body; "MAIL>" drops the message
//   body (13)        a closing prompt ends the message; after a page break
//                    a "From:" line starts the next one at once
//
// Pieces read in states 11-13 are the message's text in EMAIL.TXT.
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/dos.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/import.h"
#include "store/import_mark.h"
#include "store/mail_io.h"
#include "store/mailbox.h"
#include "store/savefiles.h"
#include "store/sigs.h"

ImportFlags import_flags;

namespace {

constexpr int kPiece = 89;

enum ReaderState {
  kStopped = -3,
  kBetween = 10,
  kAfterFrom = 11,
  kAfterTo = 12,
  kBody = 13,
  kEndOfMessage = 14,
};

enum Attachment { kNoAttachment = 0, kDownload = 1, kFaxText = 2 };

struct Reader {
  FILE* in;
  FILE* txt;
  long txt_end;            // current end of EMAIL.TXT
  long committed_end;      // EMAIL.TXT up to here is texts of stored messages
  bool keep_text;          // unknown whether the last message was stored
  int state;
  long start;              // where the current message's text begins
  long length;             // its running length
  int downloads;           // downloads taken so far in this import
  char date_word[32];
  int attachment;          // Attachment
  bool fax;
  bool page_break;
  bool internet;
  char sender[40];
  char recipient[40];
  char subject[41];
  char address[232];
  ImportMark mark;
  bool marking;            // the mark is kept for this input
  int recover_downloads;   // a save file taken by a cut-off earlier run ...
  char recover_file[128];  // ... for the download after this many
  char failed[kDosPath];   // the file that failed, "" while all is well
  int failed_errno;
  bool mailbox_beeped;     // the mailbox sounded its bells for the failure
};

// The first failure stops the import; what it was stays for the report.
void fail(Reader& R, const char* name) {
  if (R.failed[0]) return;
  R.failed_errno = errno;
  snprintf(R.failed, sizeof R.failed, "%s", name);
}

bool contains(const char* text, const char* part) { return strstr(text, part) != nullptr; }

// A date word: a year of the 1900s ("-19"), or a four-digit year of the
// 2000s ("-20" and two more digits), as in 7-DEC-2026.
bool is_date_word(const char* w) {
  if (contains(w, "-19")) return true;
  for (const char* p = strstr(w, "-20"); p; p = strstr(p + 1, "-20")) {
    if (isdigit((unsigned char)p[3]) && isdigit((unsigned char)p[4])) return true;
  }
  return false;
}

void date_scan(Reader& R) {
  for (int i = 0; i < words.count; i++) {
    if (is_date_word(word(i))) field_set(R.date_word, sizeof R.date_word, word(i), 31);
  }
}

// The name after "::" of a network address, or the word itself.
const char* after_colons(const char* w) {
  const char* p = strstr(w, "::");
  return p ? p + 2 : w;
}

void write_text(Reader& R, const void* data, size_t n) {
  if (n == 0 || R.failed[0]) return;
  if (fwrite(data, 1, n, R.txt) != n) return fail(R, kEmailTxt);
  R.txt_end += long(n);
  R.length += long(n);
}

void parse_from(Reader& R) {
  R.page_break = false;
  R.internet = false;
  R.fax = false;
  R.sender[0] = R.recipient[0] = R.subject[0] = R.address[0] = 0;
  const char* w = word(1);
  if (const char* pct = strchr(w, '%')) {
    date_scan(R);
    char rest[sizeof R.address];
    field_set(rest, sizeof rest, pct + 1, sizeof rest - 1);
    for (char* p = rest; *p; p++) {
      if (*p == '"') *p = ' ';
    }
    const char* a = rest;
    while (*a == ' ') a++;
    size_t n = strcspn(a, " ");
    field_set(R.address, sizeof R.address, a, n);
    field_set(R.sender, sizeof R.sender, "INTERNET", 12);
    R.internet = true;
    return;
  }
  field_set(R.sender, sizeof R.sender, after_colons(w), sizeof R.sender - 1);
  if (words.count > 3 && isdigit((unsigned char)word(words.count - 2)[0])) {
    field_set(R.date_word, sizeof R.date_word, word(words.count - 2), 31);
  }
  date_scan(R);
}

void parse_subject(Reader& R) {
  words_rejoin();
  size_t max = words.length >= 40 ? 39 : 40;
  field_set(R.subject, sizeof R.subject, words.count > 1 ? word(1) : "", max);
  if (strncasecmp(R.subject, "Fax MailDrop", 12) == 0) {
    R.attachment = kFaxText;
    R.fax = true;
  }
}

void download_name(char* out, size_t size, int n) { snprintf(out, size, "TMP%d.BIN", n); }

// A "Fax MailDrop" whose download is text: the text joins the message.
void merge_fax_text(Reader& R) {
  char name[32];
  download_name(name, sizeof name, R.downloads + 1);
  if (!dos_exists(name) || file_is_binary(name)) {
    R.attachment = kDownload;
    return;
  }
  if (FILE* f = dos_fopen(name, "rb")) {
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
      size_t kept = 0;
      for (size_t i = 0; i < n; i++) {
        int c = buf[i] > 127 ? buf[i] - 128 : buf[i];
        if ((c >= 7 && c <= 13) || c == 27 || (c >= 32 && c <= 127)) buf[kept++] = (unsigned char)c;
      }
      write_text(R, buf, kept);
    }
    if (ferror(f)) fail(R, name);
    fclose(f);
  }
  write_text(R, "\r\n", 2);
  R.downloads++;
  R.attachment = kNoAttachment;
  R.fax = false;
}

// What the message's download becomes: its save file, still to be renamed
// from `tmp` as save number *save; the save file an earlier run made of it
// and was stopped before the record; or "_MISSING.BIN".  `tmp` stays empty
// when there is nothing to rename.
void plan_download(Reader& R, mail_record& r, char* tmp, size_t size, int* save) {
  download_name(tmp, size, ++R.downloads);
  r.attachment = 1;
  r.kind = kKindFileMail;
  R.attachment = kNoAttachment;
  if (dos_exists(tmp)) {
    save_next_name(R.fax, r.file_name, sizeof r.file_name, save);
    return;
  }
  if (R.downloads == R.recover_downloads && dos_exists(R.recover_file)) {
    field_set(r.file_name, sizeof r.file_name, R.recover_file, 127);   // a FAX is converted again
  } else {
    notify_status("Download Failed.");
    field_set(r.file_name, sizeof r.file_name, "_MISSING.BIN", 127);
    R.fax = false;   // nothing to convert
  }
  tmp[0] = 0;
}

// 1 when EMAIL.DAT holds the received record `number` with that text, 0
// when it does not, -1 when EMAIL.DAT cannot be read.
int record_stored(int number, int32_t text_offset) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return -1;
  bool found = false;
  mail_record r;
  for (long pos = kMailRecordSize; !found && mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    found = r.number == number && r.text_offset == text_offset &&
            (r.state == kStateUnread || r.state == kStateRead);
  }
  bool unreadable = ferror(f) != 0;
  fclose(f);
  return found ? 1 : unreadable ? -1 : 0;
}

// Ends the current message: separator, save file, record, and the marks
// that tell a later run where to go on.  The mark of the message being
// committed is written before anything of it is renamed or appended, so a
// run stopped anywhere in between can tell what happened.  `resume` is where
// reading goes on after it.
void close_message(Reader& R, long resume) {
  write_text(R, kTextSeparator, kTextSeparatorLength);
  if (!R.failed[0] && fflush(R.txt) != 0) fail(R, kEmailTxt);
  if (R.failed[0]) return;
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = r.done_number = int16_t(mailbox.last_number + 1);
  r.state = kStateUnread;
  r.kind = kKindMail;
  r.text_offset = int32_t(R.start);
  r.text_length = int32_t(R.length);
  char tmp[32] = "";
  int save = 0;
  if (R.attachment != kNoAttachment) plan_download(R, r, tmp, sizeof tmp, &save);
  char date[40];
  snprintf(date, sizeof date, "%s%s", R.date_word[1] == '-' ? "0" : "", R.date_word);
  field_set(r.date, sizeof r.date, date, 6);
  field_set(r.subject, sizeof r.subject, R.subject, 40);
  field_set(r.status, sizeof r.status, "UNREAD", 19);
  field_set_word_upper(r.from_id, sizeof r.from_id, R.sender, 12);
  field_set_word_upper(r.to_id, sizeof r.to_id, R.recipient, 12);
  if (R.internet) {
    field_set(r.address, sizeof r.address, R.address, sizeof r.address - 1);
    memset(r.from_id, 0, sizeof r.from_id);
    r.kind = kKindInternet;
  }
  if (R.marking) {
    R.mark.next_number = r.number;
    R.mark.next_text_offset = r.text_offset;
    R.mark.next = {resume, R.txt_end, R.downloads, {}};
    field_set(R.mark.next.date_word, sizeof R.mark.next.date_word, R.date_word, 31);
    memcpy(R.mark.next_file, r.file_name, sizeof R.mark.next_file);
    if (import_mark_save(&R.mark) != 0) return fail(R, kImportMark);
  }
  if (tmp[0] && save_take_download(tmp, r.file_name, save) != 0) return fail(R, tmp);
  if (R.fax) {
    int pages = fax_pages_convert(r.file_name);
    if (pages < 0) return fail(R, r.file_name);
    r.attachment = int16_t(r.attachment + pages);
  }
  char text[40];
  snprintf(text, sizeof text, "Inserting Msg # %u", unsigned(r.number));
  notify_status(text);
  int number = r.number;
  int32_t offset = r.text_offset;
  mailbox.last_number = r.number;
  bool appended = mail_append() == 0;   // the buffer holds the header after it
  int why = errno;
  int stored = appended ? 1 : record_stored(number, offset);
  if (stored == 0) mailbox.last_number--;   // neither the record nor the counter went in
  if (stored < 0) R.keep_text = true;
  if (stored == 1) {
    mailbox.unread_count++;
    settings_dirty = 1;
    R.committed_end = R.txt_end;
    R.mark.done = R.mark.next;
    R.mark.next_number = 0;
  }
  if (!appended) {
    R.mailbox_beeped = true;
    errno = why;
    return fail(R, kEmailDat);
  }
  R.state = kBetween;
  R.length = 0;
  R.attachment = kNoAttachment;
  if (R.marking && import_mark_save(&R.mark) != 0) fail(R, kImportMark);
}

bool is(const char* w, const char* text) { return strcmp(w, text) == 0; }
bool is_any_case(const char* w, const char* text) { return strcasecmp(w, text) == 0; }

// One piece of the capture through the state table.
void reader_piece(Reader& R, const char* piece, size_t n, long piece_start, long piece_end) {
  if (R.state == kBetween) R.start = R.txt_end;
  words_split(piece);
  const char* w0 = word(0);
  bool page_break = n > 0 && piece[0] == '\f';
  switch (R.state) {
    case kBetween:
      if (page_break) break;
      if (is(w0, "MAIN>")) {
        R.state = kStopped;
      } else if (words.count >= 4 && w0[0] == '#' && field_begins(word(3), "NE")) {
        field_set(R.date_word, sizeof R.date_word, word(1), 31);
      } else if (is(w0, "From:")) {
        parse_from(R);
        R.state = kAfterFrom;
      }
      break;
    case kAfterFrom:
      if (is(w0, "To:")) {
        field_set(R.recipient, sizeof R.recipient, after_colons(word(1)), 12);
        R.state = kAfterTo;
      } else if (!is_any_case(w0, "CC:")) {
        date_scan(R);
      }
      break;
    case kAfterTo:
      if (is(w0, "Subj:")) {
        parse_subject(R);
        R.state = kBody;
      } else if (is_any_case(w0, "MAIL>")) {
        R.state = kBetween;   // dropped: its text so far stays without a record
        R.length = 0;
      }
      break;
    case kBody:
      if (page_break) {
        R.page_break = true;
      } else if (is(w0, "From:") && R.page_break) {
        close_message(R, piece_start);
        words_split(piece);   // the record's notes may have used the buffer
        parse_from(R);
        R.start = R.txt_end;
        R.state = kAfterFrom;
      } else if (words.count >= 3 && is(w0, "MAIL>") && is(word(1), "MOV/ALL") &&
                 is(word(2), "MAIL")) {
        R.state = kEndOfMessage;
      } else if (words.count >= 3 && is(w0, "MAIL>") && is_any_case(word(1), "EXT/NOH")) {
        if (R.attachment == kNoAttachment) R.attachment = kDownload;
        R.state = kEndOfMessage;
      } else if (words.count == 1 && is(w0, "MAIL>") && piece[n - 1] != '\n') {
        // The bare prompt the capture was closed on (after the listing the
        // session stops capturing before it answers the prompt): it ends
        // the last message and is not part of its text.
        R.state = kEndOfMessage;
      }
      break;
    default:
      break;
  }
  if (R.state == kAfterFrom || R.state == kAfterTo || R.state == kBody) {
    write_text(R, piece, n);
    if (R.attachment == kFaxText) merge_fax_text(R);
  }
  if (R.state == kEndOfMessage) close_message(R, piece_end);
}

// The next piece: up to 89 bytes, ending early after a line feed.
size_t read_piece(FILE* in, char* buf) {
  size_t n = 0;
  int c;
  while (n < size_t(kPiece) && (c = fgetc(in)) != EOF) {
    buf[n++] = char(c);
    if (c == '\n') break;
  }
  buf[n] = 0;
  return n;
}

enum Resume { kReadFrom, kAllIn, kResumeFailed };

// Where an earlier run over this same input got to.  A capture not seen
// before is registered at once, so an import stopped anywhere from here on
// is found and finished later.
Resume resume_point(Reader& R, const char* name) {
  ImportMark seen{};
  ImportMark now{};
  import_mark_identify(&now, name, R.in);
  R.marking = true;
  if (import_mark_load(&seen, name) != 0 || !import_mark_same_capture(seen, now)) {
    now.sequence = seen.sequence;
    now.done = {0, R.txt_end, 0, {}};
    R.mark = now;
    if (import_mark_save(&R.mark) == 0) return kReadFrom;
    fail(R, kImportMark);
    return kResumeFailed;
  }
  R.mark = seen;
  if (seen.complete) return kAllIn;
  ImportPoint from = seen.done;
  if (seen.next_number > 0) {
    // Did the record of the message being stored reach the mailbox?
    int stored = record_stored(seen.next_number, seen.next_text_offset);
    if (stored < 0) {
      fail(R, kEmailDat);
      return kResumeFailed;
    }
    if (stored) {
      from = seen.next;
    } else {
      R.recover_downloads = seen.next.downloads;
      memcpy(R.recover_file, seen.next_file, sizeof R.recover_file);
      R.recover_file[sizeof R.recover_file - 1] = 0;
    }
    R.mark.done = from;
    R.mark.next_number = 0;
  }
  // Text beyond the point is of a message that was never committed: it goes,
  // so that the message's text is stored once.
  if (R.txt_end > from.text_end) {
    if (dos_truncate(kEmailTxt, long(from.text_end)) != 0 || fseek(R.txt, 0, SEEK_END) != 0) {
      fail(R, kEmailTxt);
      return kResumeFailed;
    }
    R.txt_end = ftell(R.txt);
    R.committed_end = R.txt_end;
  }
  R.downloads = from.downloads;
  memcpy(R.date_word, from.date_word, sizeof R.date_word);
  R.date_word[sizeof R.date_word - 1] = 0;
  fseek(R.in, long(from.offset), SEEK_SET);
  return kReadFrom;
}

// Reads the input through the state table up to its end or "MAIN>", then
// marks it complete.
void read_all(Reader& R, const char* name) {
  char piece[kPiece + 1];
  size_t n;
  long at = ftell(R.in);
  while (R.state != kStopped && !R.failed[0] && (n = read_piece(R.in, piece)) > 0) {
    long end = at + long(n);
    reader_piece(R, piece, n, at, end);
    at = end;
  }
  if (ferror(R.in)) fail(R, name);   // not the end of the input: nothing is complete
  if (R.state == kBody) close_message(R, at);
  if (R.failed[0]) return;
  R.mark.complete = 1;
  R.mark.next_number = 0;
  if (import_mark_save(&R.mark) != 0) fail(R, kImportMark);
}

// After a failure EMAIL.TXT keeps only the texts of stored messages; the
// next run stores the rest.  Bells (unless the mailbox sounded its own),
// the reason held on the status line, then what becomes of the mail.
void stopped(const Reader& R, bool user_file) {
  if (!R.keep_text && dos_file_size(kEmailTxt) > R.committed_end) dos_truncate(kEmailTxt, R.committed_end);
  if (!R.mailbox_beeped) notify_beep(2);
  char text[kDosPath + 64];
  snprintf(text, sizeof text, "Import stopped: %s: %s", R.failed, strerror(R.failed_errno));
  notify_status(text);
  notify_hold();
  notify_status(user_file ? "Import the file again for the rest" : "The rest is imported at the next start");
}

// 1 when the whole import stops here (the SIG captures are not read).
int mail_import(const char* user_file) {
  Reader R{};
  R.state = kBetween;
  if (import_flags.disk_full) {
    notify_beep(3);
    notify_status("You are out of disk space! (Press any key)");
    notify_hold();
    return 1;
  }
  const char* name = user_file ? user_file : kMailCapture;
  R.in = dos_fopen(name, "rb");
  if (!R.in && !user_file && import_flags.mail_expected) {
    notify_beep(2);
    notify_status("Mail File (MAIL.TMP) is missing");
    import_flags.mail_expected = 0;
  }
  R.txt = dos_fopen(kEmailTxt, "ab");
  if (!R.txt) {
    notify_status("EMAIL.TXT is missing!");
    if (R.in) fclose(R.in);
    return 1;
  }
  fseek(R.txt, 0, SEEK_END);
  R.txt_end = R.committed_end = ftell(R.txt);
  if (sig_record_load() != 0) {
    fclose(R.txt);
    if (R.in) fclose(R.in);
    return 1;
  }
  if (R.in && (user_file || import_flags.mail_expected)) {
    Resume from = resume_point(R, name);
    if (from == kAllIn) notify_status("This mail was imported before.");
    if (from == kReadFrom) read_all(R, name);
  }
  if (fclose(R.txt) != 0) fail(R, kEmailTxt);
  if (R.in) fclose(R.in);
  // Known here even when not even the mark could be written.
  if (!user_file) import_flags.mail_unfinished = R.failed[0] ? 1 : 0;
  if (!R.failed[0]) return 0;
  stopped(R, user_file != nullptr);
  return 1;
}

}  // namespace

void import_reset() {
  import_flags = ImportFlags{};
  save_number = 0;
}

void captures_import() {
  if (mail_import(nullptr) != 0) return;
  notify_status("Processing SIG files...");
  sig_captures_load();
}

int mail_file_load(const char* path) {
  if (!path || !dos_exists(path)) {
    notify_status(" File not found.");
    return 1;
  }
  if (captures_finish() != 0) return 1;   // its mark would be lost under this one
  return mail_import(path);
}

// The session's capture waits unless its own mark says it is all in: an
// import that could not even register it has stored nothing of it yet.
int mail_capture_waiting() {
  FILE* in = dos_fopen(kMailCapture, "rb");
  if (!in) return 0;
  if (import_flags.mail_unfinished) {
    fclose(in);
    return 1;
  }
  ImportMark now{};
  import_mark_identify(&now, kMailCapture, in);
  fclose(in);
  ImportMark seen{};
  int known = import_mark_load(&seen, kMailCapture);
  if (known == 2) return 0;
  return known != 0 || !import_mark_same_capture(seen, now) || !seen.complete;
}

int mail_capture_finish() {
  import_flags.mail_expected = 1;
  return mail_import(nullptr);
}
