// bench/mail_desk_bench.cpp -- keys per second in the mail viewer and the
// composer, headless, with the presenter drawing onto a terminal file.
//
// A 30000-byte received text is opened with READ NEW and paged to its end
// (PgDn, then Down line by line back at the top and through to the end);
// then the composer's 32000-byte editor is typed full.  Each must stay
// under one screen refresh (50 ms) per key; afterwards an unchanged screen
// sends nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "shell/compose.h"
#include "shell/mail_desk.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

constexpr double kRefreshMs = 50.0;
constexpr int kTyped = 31999;   // the most the 32000-byte buffer holds

using Clock = std::chrono::steady_clock;

// Keys made on demand when the queue runs dry: a script of kit codes.
struct Script {
  std::string head;   // typed first
  int body = 0;       // then this many generated keys
  int body_key = 0;   // the key repeated (0: text with line ends)
  std::string tail;   // and these to finish
  int at = 0;
  int delivered = 0;
  Clock::time_point body_start, body_end;
};
Script script;

int code_at(const std::string& s, int i) { return (unsigned char)s[size_t(i)]; }

uint16_t next_key() {
  Script& s = script;
  int head = int(s.head.size());
  int code;
  if (s.at < head) {
    code = code_at(s.head, s.at);
  } else if (s.at < head + s.body) {
    int i = s.at - head;
    if (i == 0) s.body_start = Clock::now();
    code = s.body_key ? s.body_key : (i % 64 == 63 ? kKeyEnter : 'a' + i % 26);
  } else {
    if (s.at == head + s.body) s.body_end = Clock::now();
    int t = s.at - head - s.body;
    code = t < int(s.tail.size()) ? code_at(s.tail, t) : kKeyEsc;
  }
  s.at++;
  s.delivered++;
  if (s.at > head + s.body + 1000) {   // a wait that no key of the script ends
    fprintf(stderr, "the script ran out\n");
    exit(2);
  }
  return keyboard_word(code);
}

void run_script(const std::string& head, int body, int body_key, const std::string& tail) {
  script = Script{};
  script.head = head;
  script.body = body;
  script.body_key = body_key;
  script.tail = tail;
}

double ms_per_key() {
  double ms = std::chrono::duration<double, std::milli>(script.body_end - script.body_start).count();
  return ms / script.body;
}

// One unread mail whose text the viewer gets as 30000 bytes.
void seed_mail() {
  std::string body(29998, 'w');
  for (size_t i = 70; i < body.size(); i += 72) body[i] = '\n';
  std::string texts = std::string("\r\n").append(body).append(kTextSeparator);
  mail_clear();
  mail_record& r = mailbox.rec;
  r.number = ++mailbox.last_number;
  r.done_number = r.number;
  r.state = kStateUnread;
  snprintf(r.status, sizeof r.status, "UNREAD");
  snprintf(r.from_id, sizeof r.from_id, "ALICE");
  snprintf(r.subject, sizeof r.subject, "Long");
  r.text_offset = 2;
  r.text_length = int32_t(body.size() + kTextSeparatorLength);
  mail_append();
  FILE* f = dos_fopen(kEmailTxt, "wb");
  fwrite(texts.data(), 1, texts.size(), f);
  fclose(f);
  mailbox.unread_count = 1;
}

long file_size(FILE* f) {
  fflush(f);
  struct stat st;
  fstat(fileno(f), &st);
  return long(st.st_size);
}

}  // namespace

int main() {
  char dir[] = "/tmp/orvik-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  setenv("ORVIK_HEADLESS", "1", 1);
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  settings_load();
  mailbox_startup();
  seed_mail();
  screen_setup();
  menu_tree_build();
  main_window_open();
  status_line_create();
  FILE* terminal = tmpfile();
  FILE* in = fopen("/dev/null", "r");
  if (presenter_open(terminal, in, "xterm-256color") != 0) {
    fprintf(stderr, "no terminal description for xterm-256color\n");
    return 1;
  }
  kit_set_idle_hook(nullptr);
  keyboard_set_headless(1);
  keyboard_set_end_handler(next_key);

  // The viewer: 30 PgDn reach the end of 417 lines; then, opened again
  // with BROWSE, Down through every line.
  run_script("", 30, kKeyPgDn, "");
  read_one_by_one(kModeNew);
  double page_ms = ms_per_key();
  run_script("", 450, kKeyDown, "");
  read_one_by_one(kModeRead);
  double line_ms = ms_per_key();

  // The composer: To, Subject, no file, the text, Esc, not sent.
  run_script("BOB\rBench\r\r", kTyped, 0, "\x1bny");
  compose_new(kComposeMail);
  double type_ms = ms_per_key();

  presenter_flush();
  long before = file_size(terminal);
  for (int i = 0; i < 1000; i++) presenter_flush();
  long unchanged = file_size(terminal) - before;
  presenter_close();

  printf("viewer PgDn to the end     %8.0f keys/s (%.3f ms a key)\n", 1000.0 / page_ms, page_ms);
  printf("viewer Down line by line   %8.0f keys/s (%.3f ms a key)\n", 1000.0 / line_ms, line_ms);
  printf("composer, 31999 keys typed %8.0f keys/s (%.3f ms a key)\n", 1000.0 / type_ms, type_ms);
  printf("1000 unchanged flushes     %8ld bytes\n", unchanged);
  bool ok = page_ms < kRefreshMs && line_ms < kRefreshMs && type_ms < kRefreshMs && unchanged == 0;
  printf("%s\n", ok ? "ok: every key under one screen refresh; nothing sent for an unchanged screen" : "NOT OK");
  std::string cleanup = std::string("rm -rf ") + dir;
  if (system(cleanup.c_str()) != 0) return 1;
  return ok ? 0 : 1;
}
