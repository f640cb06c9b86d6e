// store/mail_text.cpp -- received texts in EMAIL.TXT, text copies and
// printing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/dos.h"
#include "store/mailbox.h"

namespace {

bool current_is_received() {
  const char* s = mailbox.rec.status;
  return strncmp(s, "UNREAD", sizeof mailbox.rec.status) == 0 ||
         strncmp(s, "READ", sizeof mailbox.rec.status) == 0;
}

// Opens EMAIL.TXT at the current item's text; bells on failure.
FILE* open_text() {
  FILE* f = dos_fopen(kEmailTxt, "rb");
  if (!f) {
    notify_beep(3);
    return nullptr;
  }
  if (mailbox.rec.text_offset < 0 || fseek(f, mailbox.rec.text_offset, SEEK_SET) != 0) {
    fclose(f);
    notify_beep(1);
    return nullptr;
  }
  return f;
}

// Copies the current received text to `out` for reading outside the
// program: 7-bit bytes, line feeds dropped and every carriage return
// followed by one, so each line ends in CR LF exactly once.
int copy_out(FILE* out) {
  if (!current_is_received()) {
    notify_beep(1);
    return 1;
  }
  long length = mailbox.rec.text_length;
  if (length > kMailCopyMax) length = kMailCopyMax;
  long budget = length - 5 > 1 ? length - 5 : 1;
  FILE* in = open_text();
  if (!in) return 1;
  int c;
  for (long used = 0; used < budget && (c = fgetc(in)) != EOF; used++) {
    c &= 0x7F;
    if (c == '\n') continue;
    fputc(c, out);
    if (c == '\r') fputc('\n', out);
  }
  fclose(in);
  return 0;
}

// A stream written to the end: 0 when every write reached the file.  A
// failed write may leave later ones to succeed, so the error flag counts
// as much as the close.
int finish_output(FILE* out) {
  bool failed = ferror(out) != 0;
  if (fclose(out) != 0) failed = true;
  if (!failed) return 0;
  notify_beep(2);
  return 1;
}

int copy_out_to(const char* path, const char* mode) {
  FILE* out = dos_fopen(path, mode);
  if (!out) {
    notify_beep(3);
    return 1;
  }
  int rc = copy_out(out);
  if (rc != 0) {
    fclose(out);
    return rc;
  }
  return finish_output(out);
}

bool same_file(const char* a, const char* b) {
  char ra[kDosPath], rb[kDosPath];
  dos_resolve(a, ra);
  dos_resolve(b, rb);
  return strcmp(ra, rb) == 0;
}

}  // namespace

void email_txt_ensure() {
  if (FILE* f = dos_fopen(kEmailTxt, "rb")) {
    fclose(f);
    return;
  }
  // An unreadable one is never replaced; a new one is whole or not there.
  int why = errno;
  if (!dos_exists(kEmailTxt)) {
    if (dos_save_whole(kEmailTxt, "\r\n", 2, false) == 0) return;
    why = errno;
  }
  char text[128];
  snprintf(text, sizeof text, "\nOops. EMAIL.TXT is missing!\norvik: %s: %s\n", kEmailTxt, strerror(why));
  cleanup_fatal(0, text);
}

int mail_text_load() {
  mailbox.text_loaded = 0;
  mailbox.text_size = 0;
  if (!current_is_received()) {
    notify_beep(1);
    return 1;
  }
  long size = mailbox.rec.text_length;
  if (size > 5) size -= 5;
  if (size < 0) size = 0;
  if (size > kMailTextMax) size = kMailTextMax;
  FILE* f = open_text();
  if (!f) return 1;
  size_t got = fread(mailbox.text, 1, size_t(size), f);
  fclose(f);
  if (got != size_t(size)) {
    notify_beep(2);
    return 1;
  }
  mailbox.text[size] = 0;
  mailbox.text_size = int32_t(size);
  mailbox.text_loaded = 1;
  return 0;
}

int mail_text_to_file() { return copy_out_to(kMailCopyFile, "wb"); }

int mail_text_append_to_file(const char* path) { return copy_out_to(path, "ab"); }

int file_is_binary(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) {
    notify_session("\r\nThere's a problem.  Can not complete transfer.\r\n");
    return 1;
  }
  unsigned char buf[256];
  size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  for (size_t i = 0; i < n; i++) {
    int c = buf[i] & 0x7F;
    if ((c >= 1 && c <= 6) || (c >= 14 && c <= 25) || (c >= 28 && c <= 31)) return 1;
  }
  return 0;
}

int file_copy_text(const char* source, const char* target) {
  FILE* in = source && *source ? dos_fopen(source, "rb") : nullptr;
  if (!in) {
    // Nothing to read: the current received text stands in for it.
    if (mailbox.sig_menu_open) {
      notify_beep(1);
      return 1;
    }
    if (mail_text_to_file() != 0) return 1;
    source = kMailCopyFile;
    in = dos_fopen(source, "rb");
    if (!in) {
      notify_beep(3);
      return 1;
    }
  }
  if (same_file(source, target)) {   // would read its own output for ever
    fclose(in);
    notify_beep(1);
    return 1;
  }
  FILE* out = dos_fopen(target, "ab");
  if (!out) {
    fclose(in);
    notify_beep(3);
    return 1;
  }
  int prev = 0;
  int c;
  while ((c = fgetc(in)) != EOF) {
    c &= 0x7F;
    if (c == kNul || c == kSub) continue;
    if (c == '\n' && prev != '\r') fputc('\r', out);
    fputc(c, out);
    prev = c;
  }
  fclose(in);
  return finish_output(out);
}

int print_file(const char* path) {
  if (!dos_printer_ready()) {
    notify_beep(2);
    return 1;
  }
  if (!dos_exists(path)) {
    notify_beep(3);
    return 1;
  }
  if (dos_print_file(path) != 0) {
    notify_beep(2);
    return 1;
  }
  return 0;
}
