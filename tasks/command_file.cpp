// tasks/command_file.cpp -- the user's command files, the SIG's own
// script and the carbon-copy list.
#include "tasks/command_file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "store/forums.h"
#include "store/mailbox.h"
#include "store/sigs.h"
#include "tasks/ftp.h"
#include "transfer/transfer.h"

namespace {

constexpr int kMostLines = 1000;
constexpr size_t kLineLength = 253;

// One line into `text` without its CR and LF; false at the end of the file
// or at a line that begins with NUL or ^Z.  The rest of a longer line is
// dropped, so that its tail never runs as a command of its own.
bool read_line(FILE* f, char* text, size_t size) {
  if (!fgets(text, static_cast<int>(size), f)) return false;
  if (text[0] == '\0' || text[0] == 26) return false;
  if (!strchr(text, '\n')) {
    for (int c = fgetc(f); c != EOF && c != '\n'; c = fgetc(f)) {
    }
  }
  size_t n = strcspn(text, "\r\n");
  text[n < kLineLength ? n : kLineLength] = '\0';
  return true;
}

bool begins(const char* line, const char* keyword) { return strncasecmp(line, keyword, strlen(keyword)) == 0; }

// The last part of a name the file gives for a download: a received file
// goes where every download goes, never up or across the directory tree.
void download_name(const char* given, char* out, size_t size) {
  const char* base = given;
  for (const char* p = given; *p; p++) {
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  }
  if (strcmp(base, ".") == 0 || strcmp(base, "..") == 0) base = "";
  snprintf(out, size, "%s", base);
  if (base != given) notify_sessionf("\nDOWNLOAD %s: received as \"%s\" here.\n", given, out);
}

void upload_line() {
  if (strcasecmp(word(1), "TEXT") == 0 && words.count >= 3) {
    char name[kLineBufferSize];
    snprintf(name, sizeof name, "%s", words_rest(2));
    text_upload(name);
    return;
  }
  snprintf(transfer_request, sizeof transfer_request, "%s", words_rest(1));
  send_cr_line("");
  send_cr_line("");
  transfer_upload();
}

void download_line() {
  if (strcasecmp(word(1), "TEXT") == 0 && words.count >= 3) {
    capture_on();
    return;
  }
  download_name(words_rest(1), transfer_request, sizeof transfer_request);
  interp.group3_active = 1;
  send_cr_line("");
  transfer_use_download_dir(1);
  transfer_download();
  transfer_use_download_dir(0);
  interp.group3_active = 0;
}

// One line from its first word on, split into words in the tokenizer.  1
// "cancel"; *wait says whether the host's next prompt is waited for.
int act(const char* line, bool* wait) {
  *wait = true;
  if (begins(line, "rem ")) {
    *wait = false;
  } else if (begins(line, "cancel")) {
    return 1;
  } else if (begins(line, "DOFTP")) {
    ftp_start();
  } else if (begins(line, "ENDFTP")) {
    ftp_end();
  } else if (begins(line, "WHEN ") && words.count >= 2) {
    *wait = false;
    char prompt[kLineBufferSize], reply[kLineBufferSize];
    snprintf(prompt, sizeof prompt, "%s", word(1));
    snprintf(reply, sizeof reply, "%s", words.count >= 3 ? words_rest(2) : "");
    if (run_line("send /")) return 0;
    answer(prompt, reply);   // an empty reply is a CR alone
  } else if (begins(line, "UPLOAD ") && words.count >= 2) {
    upload_line();
  } else if (begins(line, "DOWNLOAD ") && words.count >= 2) {
    download_line();
  } else if (begins(line, "FTP ")) {
    ftp_line(line);
  } else {
    send_cr_line(line);
  }
  return 0;
}

// "M%d.CC": the first line, when it holds a word.  The composer's list may
// take all of its 255 characters.
void carbon_copy_send(FILE* f) {
  char line[kCarbonCopyLineMax + 3] = "";
  if (!fgets(line, sizeof line, f)) return;
  line[strcspn(line, "\r\n")] = '\0';
  if (line[strspn(line, " ")] != '\0') send_cr_line(line);
}

}  // namespace

int command_file_run(const char* name) {
  FILE* f = dos_fopen(name, "rb");
  if (!f) {
    notify_beep(3);
    return 0;
  }
  int cancelled = 0;
  if (strcasestr(name, ".CC")) {
    carbon_copy_send(f);
  } else {
    char text[kLineLength + 3];   // and its CR LF
    for (int n = 0; n < kMostLines && interp.automation_active; n++) {
      uint16_t key = keyboard_read();
      if (key && session_esc_handler(key)) break;
      if (!read_line(f, text, sizeof text)) break;
      // The keywords are looked for at the first word.
      const char* line = text + strspn(text, " ");
      words_split(line);
      bool wait = true;
      if (act(line, &wait)) {
        cancelled = 1;
        break;
      }
      if (wait && run_line("waitfor EXIT:")) break;
    }
  }
  fclose(f);
  words_split("");
  return cancelled;
}

int sig_command_script() {
  if (!(cfg->SigFlags[current_sig] & kSigAuxScript)) return 0;
  char name[32];
  if (sig_file_name(current_sig, "CMD", name, sizeof name) != 0 || !dos_exists(name)) return 0;
  if (command_file_run(name)) return 1;
  run_line("send /");
  return 0;
}
