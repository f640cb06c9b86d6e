// tasks/ftp.cpp -- the gateway's commands, the list of fetched files and
// their way down from the workspace.
#include "tasks/ftp.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/app.h"
#include "core/notify.h"
#include "core/words.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/line.h"
#include "transfer/transfer.h"

FtpGateway ftp_gateway;

void ftp_gateway_reset() { ftp_gateway = FtpGateway{}; }

namespace {

constexpr int kListLines = 100;
constexpr int kListLineLength = 89;
constexpr int kReplyLinesMost = 1000;   // a host that never stops talking still ends the wait
constexpr int16_t kZmodem = 4;

// The current name: the first word of the shared line buffer.
void current_name(char* out, size_t size) { snprintf(out, size, "%s", word(0)); }

// A name from FTP.TMP or the host that cannot be used: said on the session
// screen, with a beep.
void refuse(const char* name) {
  notify_beep(1);
  char shown[64];
  size_t n = 0;
  for (const char* p = name; *p && n + 1 < sizeof shown; p++) {
    shown[n++] = static_cast<unsigned char>(*p) < 32 ? '?' : *p;
  }
  shown[n] = '\0';
  notify_sessionf("\nNot fetched: \"%s\" is not a plain file name.\n", shown);
}

void send_quoted(const char* command, const char* name) {
  char line[kLineBufferSize];
  snprintf(line, sizeof line, "%s \"%s\"", command, name);
  send_cr_line(line);
}

// The first word of each line of FTP.TMP, at most 100, until an empty
// line or ^Z.  Names that could not have been recorded are passed over.
// Returns the number of names, or -1 when the file is missing.
int list_read(char names[][kListLineLength + 1]) {
  FILE* f = dos_fopen(kFtpList, "rb");
  if (!f) {
    notify_sessionf("\nThe script file %s is missing!!\n", kFtpList);
    return -1;
  }
  int count = 0;
  char text[kListLineLength + 3];
  for (int n = 0; n < kListLines && fgets(text, sizeof text, f); n++) {
    text[strcspn(text, "\r\n")] = '\0';
    if (text[0] == '\0' || text[0] == kSub) break;
    char first[kListLineLength + 1];
    if (sscanf(text, "%89s", first) != 1) continue;
    if (!ftp_name_usable(first)) {
      refuse(first);
      continue;
    }
    snprintf(names[count++], kListLineLength + 1, "%s", first);
  }
  fclose(f);
  return count;
}

}  // namespace

void ftp_wait_prompt(int refresh) {
  words_split("");
  if (refresh && session.manual_mode < 3) {
    send_cr_line("/LEN 0");
  } else {
    run_line("send /");
  }
  reader.prompt_watch = 1;
  char reply[kReplyBuffer] = "";
  for (int n = 0; n < kReplyLinesMost && host_read_reply(reply, 30) == 0; n++) {
  }
  reader.prompt_watch = 0;
  words_split(reply);
}

int ftp_at_prompt() { return words.count > 0 && strcasecmp(word(words.count - 1), kFtpPrompt) == 0; }

int ftp_name_usable(const char* name) {
  if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
  if (strlen(name) > kListLineLength) return 0;
  for (const char* p = name; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c >= 0x7F || strchr("/\\:*?;\"", c)) return 0;
  }
  return 1;
}

void ftp_local_name(const char* name, char* out, size_t size) {
  snprintf(out, size, "%s", name);
  char* last = strrchr(out, '.');
  for (char* p = out; p < last; p++) {
    if (*p == '.') *p = '-';
  }
}

int ftp_list_add(const char* name) {
  FILE* f = dos_fopen(kFtpList, ftp_gateway.downloads ? "ab" : "wb");
  bool written = f && fprintf(f, "%s\r\n", name) > 0;
  if (f && fclose(f) != 0) written = false;
  if (!written) {
    notify_beep(1);
    return 1;
  }
  ftp_gateway.downloads = 1;
  return 0;
}

int ftp_get(const char* type) {
  char name[kListLineLength + 8];   // a longer one is refused
  current_name(name, sizeof name);
  if (!name[0]) return 1;
  if (!ftp_name_usable(name)) {
    refuse(name);
    return 1;
  }
  char local[sizeof name];
  ftp_local_name(name, local, sizeof local);
  ftp_list_add(local);
  send_cr_line(type);
  char line[kLineBufferSize];
  if (strcmp(local, name) != 0) {
    snprintf(line, sizeof line, "get \"%s\" %s", name, local);
  } else {
    snprintf(line, sizeof line, "get \"%s\"", name);
  }
  send_cr_line(line);
  return 0;
}

int ftp_get_binary() { return ftp_get("binary"); }

int ftp_display(int record) {
  char name[kLineBufferSize];
  current_name(name, sizeof name);
  if (!name[0]) return 1;
  if (record) {
    if (!ftp_name_usable(name)) {
      refuse(name);
      return 1;
    }
    ftp_list_add(name);
  }
  char line[kLineBufferSize];
  snprintf(line, sizeof line, "get \"%.200s\" tt", name);
  send_cr_line(line);
  return 0;
}

void ftp_start() {
  if (dos_exists(kFtpList)) dos_remove(kFtpList);
  ftp_gateway.last_host[0] = '\0';
  ftp_gateway.dir[0] = '\0';
  ftp_gateway.downloads = 0;
  send_cr_line("/LEN 0");
}

int ftp_line(const char* line) {
  char text[kLineBufferSize];
  snprintf(text, sizeof text, "%s", line);
  for (char* p = text; *p; p++) {
    if (*p == '/') *p = ' ';
  }
  words_split(text);
  if (words.count < 2) return 1;
  char host[sizeof ftp_gateway.last_host];
  char file[kLineBufferSize];
  snprintf(host, sizeof host, "%s", word(1));
  snprintf(file, sizeof file, "%s", word(words.count - 1));
  // The directory words between the host and the file, as one path from
  // the gateway's top directory.
  char dir[sizeof ftp_gateway.dir] = "";
  for (int i = 2; i + 1 < words.count; i++) {
    size_t n = strlen(dir);
    snprintf(dir + n, sizeof dir - n, "/%s", word(i));
  }
  bool fetch = words.count > 2 && strlen(file) > 1;
  if (strcasecmp(host, ftp_gateway.last_host) != 0) {
    snprintf(ftp_gateway.last_host, sizeof ftp_gateway.last_host, "%s", host);
    ftp_gateway.dir[0] = '\0';
    send_cr_line("GO INTERNET FTP");
    host_pause(2);
    send_cr_line(host);
    host_pause(2);
    send_cr_line("");
    send_cr_line("");
    ftp_wait_prompt(0);
    run_line("send /");
    ftp_wait_prompt(0);
    if (!ftp_at_prompt()) {
      // The next line for this host tries the gateway again.
      ftp_gateway.last_host[0] = '\0';
      return 1;
    }
  }
  if (!fetch) return 0;
  if (strcmp(dir, ftp_gateway.dir) != 0) {
    send_quoted("cd", dir[0] ? dir : "/");
    snprintf(ftp_gateway.dir, sizeof ftp_gateway.dir, "%s", dir);
    ftp_wait_prompt(0);
  }
  words_split(file);
  ftp_get_binary();
  return 0;
}

void ftp_end() {
  send_cr_line("quit");
  ftp_gateway.last_host[0] = '\0';
  if (!ftp_gateway.downloads) return;
  app.ws_delete_after_ftp = 1;
  ftp_workspace_fetch();
  line_put(kSub);
}

int ftp_workspace_fetch() {
  send_cr_line("WORK");
  if (run_line("send /") || run_line("answers WS> ZD")) return 1;
  if (host_wait_text("you", 60) != 0) return 1;
  static char names[kListLines][kListLineLength + 1];
  int count = list_read(names);
  if (count < 0) return 1;
  line_flush_both();
  for (int i = 0; i < count; i++) {
    send_cr_line(names[i]);
    host_pause(2);
  }
  send_cr_line("");
  if (host_wait_text("Ok", 30) != 0) return 1;
  int16_t protocol = transfer_protocol;
  transfer_protocol = kZmodem;
  interp.group3_active = 1;
  transfer_request[0] = '\0';
  transfer_use_download_dir(1);
  int failed = transfer_download();
  transfer_use_download_dir(0);
  interp.group3_active = 0;
  transfer_protocol = protocol;
  if (failed) {
    // What did not come down stays in the workspace for another try.
    return 1;
  }
  if (app.ws_delete_after_ftp) return ftp_workspace_delete();
  return 0;
}

int ftp_workspace_delete() {
  if (run_line("send /")) return 1;
  static char names[kListLines][kListLineLength + 1];
  int count = list_read(names);
  if (count < 0) return 1;
  line_flush_both();
  for (int i = 0; i < count; i++) {
    uint16_t key = keyboard_read();
    if (key && session_esc_handler(key)) break;
    char line[kLineBufferSize];
    snprintf(line, sizeof line, "answers WS> DELETE %.89s;*/noconfirm", names[i]);
    if (run_line(line)) return 1;
  }
  return 0;
}
