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
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/dos.h"
#include "store/fields.h"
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
  int recover_attachment;
};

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
  if (n == 0) return;
  fwrite(data, 1, n, R.txt);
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
    fclose(f);
  }
  write_text(R, "\r\n", 2);
  R.downloads++;
  R.attachment = kNoAttachment;
  R.fax = false;
}

// The message's download becomes its save file (or "_MISSING.BIN").
void take_download(Reader& R, mail_record& r) {
  char tmp[32];
  download_name(tmp, sizeof tmp, ++R.downloads);
  if (!dos_exists(tmp) && R.downloads == R.recover_downloads && dos_exists(R.recover_file)) {
    // An earlier run renamed it already and was stopped before the record.
    field_set(r.file_name, sizeof r.file_name, R.recover_file, 127);
    r.attachment = int16_t(R.recover_attachment > 0 ? R.recover_attachment : 1);
    R.fax = false;   // its pages were collected by that run
  } else if (!dos_exists(tmp)) {
    notify_status("Download Failed.");
    field_set(r.file_name, sizeof r.file_name, "_MISSING.BIN", 127);
    r.attachment = 1;
    R.fax = false;   // nothing to convert
  } else {
    char saved[32];
    if (save_take_download(tmp, R.fax, saved, sizeof saved) != 0) {
      notify_status("Download Failed.");
      field_set(r.file_name, sizeof r.file_name, tmp, 127);
      R.fax = false;
    } else {
      field_set(r.file_name, sizeof r.file_name, saved, 127);
    }
    r.attachment = 1;
  }
  r.kind = kKindFileMail;
  R.attachment = kNoAttachment;
}

// Ends the current message: separator, record, and the mark that tells a
// later run where to go on.  `resume` is where reading goes on after it.
void close_message(Reader& R, long resume) {
  write_text(R, kTextSeparator, kTextSeparatorLength);
  fflush(R.txt);
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = r.done_number = ++mailbox.last_number;
  r.state = kStateUnread;
  r.kind = kKindMail;
  r.text_offset = int32_t(R.start);
  r.text_length = int32_t(R.length);
  settings_dirty = 1;
  if (R.attachment != kNoAttachment) take_download(R, r);
  if (R.fax) r.attachment = int16_t(r.attachment + fax_pages_convert(r.file_name));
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
    R.mark.next = {resume, R.downloads, {}};
    field_set(R.mark.next.date_word, sizeof R.mark.next.date_word, R.date_word, 31);
    memcpy(R.mark.next_file, r.file_name, sizeof R.mark.next_file);
    R.mark.next_attachment = r.attachment;
    import_mark_save(&R.mark);
  }
  char text[40];
  snprintf(text, sizeof text, "Inserting Msg # %u", unsigned(r.number));
  notify_status(text);
  mailbox.unread_count++;
  mail_append();
  if (R.marking) {
    R.mark.done = R.mark.next;
    R.mark.next_number = 0;
    import_mark_save(&R.mark);
  }
  R.state = kBetween;
  R.length = 0;
  R.attachment = kNoAttachment;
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

// 1 when EMAIL.DAT holds the received record `number` with that text.
bool record_stored(int number, int32_t text_offset) {
  FILE* f = dos_fopen(kEmailDat, "rb");
  if (!f) return false;
  bool found = false;
  mail_record r;
  for (long pos = kMailRecordSize; !found && mail_io_read(f, pos, &r) == 0; pos += kMailRecordSize) {
    found = r.number == number && r.text_offset == text_offset &&
            (r.state == kStateUnread || r.state == kStateRead);
  }
  fclose(f);
  return found;
}

// Where an earlier run over this same input got to.  False when the whole
// input is in already.
bool resume_point(Reader& R, const char* name) {
  ImportMark seen{};
  ImportMark now{};
  import_mark_identify(&now, name, R.in);
  R.marking = true;
  if (import_mark_load(&seen) != 0 || !import_mark_same_capture(seen, now)) {
    now.sequence = seen.sequence;
    R.mark = now;
    return true;
  }
  R.mark = seen;
  if (seen.complete) return false;
  ImportPoint from = seen.done;
  if (seen.next_number > 0) {
    // Did the record of the message being stored reach the mailbox?
    if (record_stored(seen.next_number, seen.next_text_offset)) {
      from = seen.next;
    } else {
      R.recover_downloads = seen.next.downloads;
      memcpy(R.recover_file, seen.next_file, sizeof R.recover_file);
      R.recover_file[sizeof R.recover_file - 1] = 0;
      R.recover_attachment = seen.next_attachment;
    }
    R.mark.done = from;
    R.mark.next_number = 0;
  }
  R.downloads = from.downloads;
  memcpy(R.date_word, from.date_word, sizeof R.date_word);
  R.date_word[sizeof R.date_word - 1] = 0;
  fseek(R.in, long(from.offset), SEEK_SET);
  return true;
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
  R.txt_end = ftell(R.txt);
  if (sig_record_load() != 0) {
    fclose(R.txt);
    if (R.in) fclose(R.in);
    return 1;
  }
  bool reading = R.in && (user_file || import_flags.mail_expected);
  if (reading && !resume_point(R, name)) {
    notify_status("This mail was imported before.");
    reading = false;
  }
  if (reading) {
    char piece[kPiece + 1];
    size_t n;
    long at = ftell(R.in);
    while (R.state != kStopped && (n = read_piece(R.in, piece)) > 0) {
      long end = at + long(n);
      reader_piece(R, piece, n, at, end);
      at = end;
    }
    if (R.state == kBody) close_message(R, at);
    R.mark.complete = 1;
    R.mark.next_number = 0;
    import_mark_save(&R.mark);
  }
  fclose(R.txt);
  if (R.in) fclose(R.in);
  return 0;
}

}  // namespace

void import_reset() {
  import_flags = ImportFlags{};
  save_number = 0;
}

void captures_import() {
  if (mail_import(nullptr) != 0) return;
  // The SIG captures (forum, topic list, catalog) are imported after the
  // mail by the forum import, which joins in here.
  notify_status("Processing SIG files...");
}

int mail_file_load(const char* path) {
  if (!path || !dos_exists(path)) {
    notify_status(" File not found.");
    return 1;
  }
  mail_import(path);
  return 0;
}
