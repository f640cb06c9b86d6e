// reader/download_mark.cpp -- the download mark and a file group's member
// choice.
#include "reader/download_mark.h"

#include <cstdio>
#include <cstring>

#include "core/words.h"
#include "kit/colours.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "reader/reader.h"
#include "shell/dialogs.h"
#include "shell/sig_menu.h"
#include "shell/status.h"
#include "store/fields.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

// Queues a download request for a catalog entry, asking in a small box for what the request still
// needs. download_mark clears the shared mailbox record, fills it field by field and hands it on
// with mail_new_download_request. For a group of files, group_member_choice first turns the
// numbered lines of the text in kReaderText into a string of 1s and 0s, which travels in the
// record's address field. local_name then asks for the path; giving up at either step closes the
// box with nothing queued.
constexpr int kMembersMax = 232;
constexpr int kNameField = 43;

void box_row(int w, int row, const char* text) {
  // Blanks the row first, so a shorter text leaves nothing of a longer one before it; an empty
  // text just clears the row.
  win_print_at(w, row, 0, "                                                                      ", -1);
  print_centred(w, row, 60, text, -1);
}

// 1 when the name holds a control character: no file is made of it.
bool has_control(const char* name) {
  for (const char* p = name; *p; p++) {
    // The cast keeps characters above 127 from turning negative, and so counting as control
    // characters, where char is signed.
    if ((unsigned char)*p < ' ' || *p == 127) return true;
  }
  return false;
}

// The local name typed at the box's middle line; 0 with the path in `out`.
int local_name(int w, char* out, size_t size) {
  char field[kNameField + 1];
  memset(field, ' ', kNameField);
  field[kNameField] = 0;
  win_clear(w);
  win_print_at(w, 1, 0, "Download as what Filename:", -1);
  int form = form_create(w);
  field_define(form, 1, 26, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", field, nullptr, "", -1);
  int r = form_read(form);
  form_close(form);
  if (r != 0) return 1;
  char copy[kLineBufferSize];
  // The words are split in a copy, so has_control below still sees the whole field as typed.
  snprintf(copy, sizeof copy, "%s", field);
  words_split(copy);
  if (!word(0)[0]) {
    kit_beep();
    return 1;
  }
  if (has_control(field) || download_path(word(0), out, size) != 0 || !download_path_writable(out)) {
    kit_beep();
    uint8_t attr = uint8_t(kit_colours.white + kit_colours.bright + kit_colours.blink);
    win_print_at(w, 2, 0, "Invalid path or filename!", attr);
    status_hold();
    return 1;
  }
  return 0;
}

}  // namespace

int group_member_choice(const char* text_file, bool all, char* choice, size_t size) {
  choice[0] = 0;
  FILE* f = dos_fopen(text_file, "rb");
  if (!f) return 1;
  char line[kLineBufferSize + 2];
  bool contents = false;
  int expected = 1, chosen = 0;
  size_t n = 0;
  while (n < size_t(kMembersMax) && n + 1 < size && fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = 0;
    words_split(line);
    if (!contents) {
      contents = strcmp(word(0), "Contents:") == 0;
      continue;
    }
    char number[12];
    snprintf(number, sizeof number, "%d", expected);
    // Only the next number in sequence counts as a member: after 1, a line starting with 3 is
    // passed over until one starting with 2 has come.
    if (strcmp(word(0), number) != 0) continue;
    expected++;
    bool yes = all;
    if (!all) {
      words_rejoin();
      char question[80];
      snprintf(question, sizeof question, "Download #%.50s? ", words.line);
      box_row(win_current(), 1, question);
      int key = kit_wait_yes_no();
      yes = key == 'Y' || key == 'y';
    }
    choice[n++] = yes ? '1' : '0';
    choice[n] = 0;
    if (yes) chosen++;
  }
  fclose(f);
  // Three members answered Y, N, Y leave "101" and return 3; a return of 1 means none chosen, or a
  // file that did not open.
  return chosen + 1;
}

int download_mark(const char* owner, const char* topic, const char* title, const char* date) {
  mail_clear();
  mail_record& r = mailbox.rec;
  field_set(r.date, sizeof r.date, date, sizeof r.date - 1);
  int w = win_open(7, 5, 11, 75, "", kWinFrame | kWinShown | kWinCursor, 0, 0, 3, ' ');
  if (w < 0) kit_fatal("Out of memory in stub function");
  int rc = 1;
  if (strncmp(r.date, "Group", 5) == 0) {
    kit_beep();
    box_row(w, 1, "This is a GROUP of files.");
    box_row(w, 2, "Download ALL of them? (Y/N): ");
    int key = kit_wait_yes_no();
    bool all = key == 'Y' || key == 'y';
    box_row(w, 2, "");
    char choice[kMembersMax + 1];
    // The members are read from kReaderText, so the entry's text must be there before
    // download_mark is called.
    if (group_member_choice(kReaderText, all, choice, sizeof choice) <= 1) {
      kit_beep();
      win_close(w);
      return 1;
    }
    field_set(r.address, sizeof r.address, choice, sizeof r.address - 1);
  }
  char path[sizeof r.file_name];
  if (local_name(w, path, sizeof path) == 0) {
    field_set(r.file_name, sizeof r.file_name, path, sizeof r.file_name - 1);
    field_set(r.from_id, sizeof r.from_id, owner, sizeof r.from_id - 1);
    field_set(r.to_id, sizeof r.to_id, "ALL", 3);
    field_set(r.status, sizeof r.status, topic, sizeof r.status - 1);
    field_set(r.subject, sizeof r.subject, title, sizeof r.subject - 1);
    win_print_at(w, 2, 0, "File marked for Download.", -1);
    rc = mail_new_download_request();
  }
  win_close(w);
  return rc;
}
