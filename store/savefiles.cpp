// store/savefiles.cpp -- save numbers, save files and FAX pages.
#include "store/savefiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "platform/dos.h"
#include "store/import.h"
#include "store/mailbox.h"

int save_number;

namespace {

// Number of files matching `pattern` or the highest number found after the
// first `skip` characters of their names, whichever is larger.
int count_numbered(const char* pattern, int skip) {
  int count = 0, highest = 0;
  DosFind f;
  for (int rc = dos_find_first(pattern, &f); rc == 0; rc = dos_find_next(&f)) {
    count++;
    int n = atoi(f.name + skip);
    if (n > highest) highest = n;
  }
  return count > highest ? count : highest;
}

// Single-quoted for the command processor, so the text is one argument.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

void save_number_init() { save_number = count_numbered("SAV0*.BIN", 4); }

int save_take_download(const char* tmp, bool fax, char* out, size_t size) {
  save_number++;
  char page1[32];
  if (fax) {
    for (;;) {
      snprintf(page1, sizeof page1, "SAV0%03d.001", save_number);
      if (!dos_exists(page1)) break;
      save_number++;
    }
  }
  snprintf(out, size, "SAV0%03d.BIN", save_number);
  if (dos_exists(out)) dos_remove(out);
  return dos_rename(tmp, out);
}

int fax_pages_convert(const char* save_file) {
  // $ORVIK_PIP when set, else PIP in the current directory or on PATH (the
  // name as written: a different program called "pip" is not it).
  char program[kDosPath];
  if (dos_find_program("PIP", "ORVIK_PIP", program) != 0) {
    char text[96];
    snprintf(text, sizeof text, "FAX converter PIP not found; the FAX is kept as %s", save_file);
    notify_beep(1);
    notify_status(text);
    return 0;
  }
  std::string command = quoted(program) + " " + quoted(save_file);
  if (dos_run(command.c_str()) != 0) notify_status("The FAX converter reported a problem.");
  int pages = count_numbered("FAX0*.PCX", 3);
  for (int page = 1; page <= pages; page++) {
    char from[32], to[32];
    snprintf(from, sizeof from, "FAX%03d.PCX", page);
    snprintf(to, sizeof to, "SAV0%03d.%03d", save_number, page);
    if (!dos_exists(from)) continue;
    if (dos_exists(to)) dos_remove(to);
    dos_rename(from, to);
  }
  return pages;
}

void print_session_log() {
  if (cfg->AutoPrint != 1) return;
  notify_status("Print Job in progress... Please Wait...");
  print_file("session.tmp");
  notify_status("");
}
