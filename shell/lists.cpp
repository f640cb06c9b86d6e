// shell/lists.cpp
#include "shell/lists.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/words.h"
#include "kit/keys.h"
#include "platform/dos.h"
#include "shell/compose.h"
#include "shell/dialogs.h"
#include "shell/file_editor.h"
#include "shell/file_picker.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

constexpr size_t kListNameMax = 8;

// The list file's name from a typed name: 0, or 1 when it is no list name.
int list_file_name(const char* typed, char out[16]) {
  char name[kLineBufferSize];
  snprintf(name, sizeof name, "%s", typed);
  name[strcspn(name, ".")] = 0;
  size_t n = strlen(name);
  if (n == 0 || n > kListNameMax) return 1;
  for (char* p = name; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == ':') return 1;
    *p = char(toupper(c));
  }
  snprintf(out, 16, "%s.DIS", name);
  return 0;
}

// Asks for recipients until the user is done; the number written, -1 when
// the file could not be written.
int add_recipients(FILE* f) {
  status_show(" Press RETURN when done.");
  int written = 0;
  bool ok = true;
  while (prompt_line("Add ID(s) to List: ") == 0) {
    char answer[kLineBufferSize];
    snprintf(answer, sizeof answer, "%s", words.line);
    words_split(answer);
    for (int i = 0; i < words.count; i++) {
      char line[kLineBufferSize + 16];
      if (list_line(word(i), line, sizeof line) != 0) continue;
      if (fprintf(f, "%s\r\n", line) < 0) ok = false;
      written++;
    }
  }
  if (fclose(f) != 0) ok = false;
  return ok ? written : -1;
}

// The list the user picks: 0 with its file name in `out`.
int pick_list(char out[kLineBufferSize]) {
  if (file_pick(1) != 0) {
    status_show(" No Lists on File!");
    return 1;
  }
  snprintf(out, kLineBufferSize, "%s", words.line);
  return 0;
}

}  // namespace

int list_line(const char* typed, char* out, size_t size) {
  int n;
  if (!strchr(typed, '@') || strncasecmp(typed, "internet", 8) == 0) {
    n = snprintf(out, size, "%s", typed);
    if (!strchr(typed, '@')) {
      for (char* p = out; *p; p++) *p = char(toupper(static_cast<unsigned char>(*p)));
    }
  } else {
    n = snprintf(out, size, "internet\"%s\"", typed);
  }
  return n < 0 || size_t(n) >= size ? 1 : 0;
}

int list_create_action(int) {
  if (prompt_line("Enter a LIST NAME:") != 0) return 0;
  char typed[kLineBufferSize];
  snprintf(typed, sizeof typed, "%s", words.line);
  words_split(typed);
  char file[16];
  if (words.count != 1 || list_file_name(word(0), file) != 0) {
    kit_beep();
    status_show(" Please use one word only (8 char max).");
    status_hold();
    return 0;
  }
  if (dos_exists(file)) {
    kit_beep();
    status_show(" That LIST already exists!");
    status_hold();
    return 0;
  }
  FILE* f = dos_fopen(file, "wb");
  if (!f) {
    kit_beep();
    return 0;
  }
  int written = add_recipients(f);
  status_show("");
  if (written > 0) {
    // A failure after the record was written (its counter) is mended when
    // the mailbox is next opened: the list stays when its item is there.
    mail_new_outgoing(file, file, "", "PENDING", kOriginListUpdate);
    if (mail_find_list_update(file)) return 0;
  }
  if (written != 0) beep_times(2);
  dos_remove(file);
  return 0;
}

int list_edit_action(int) {
  char file[kLineBufferSize];
  if (pick_list(file) != 0) return 0;
  file_edit(file);
  if (!ask_yes_no("Update Changes Next Session?")) return 0;
  if (mail_find_list_update(file)) {
    mail_requeue(file, file);
  } else {
    kit_beep();
  }
  return 0;
}

int list_send_action(int) {
  char file[kLineBufferSize];
  if (pick_list(file) != 0) return 0;
  compose_list(file);
  return 0;
}

int list_delete_action(int) {
  char file[kLineBufferSize];
  if (pick_list(file) != 0) return 0;
  char question[kLineBufferSize + 16];
  snprintf(question, sizeof question, "Delete %s?", file);
  if (!ask_yes_no(question)) return 0;
  dos_remove(file);
  if (mail_find_list_update(file)) mail_delete();
  return 0;
}
