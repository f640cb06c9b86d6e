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

void save_next_name(bool fax, char* out, size_t size, int* number) {
  int n = save_number + 1;
  char page1[32];
  for (;;) {
    snprintf(page1, sizeof page1, "SAV0%03d.001", n);
    if (!fax || !dos_exists(page1)) break;
    n++;
  }
  snprintf(out, size, "SAV0%03d.BIN", n);
  *number = n;
}

int save_take_download(const char* tmp, const char* saved, int number) {
  if (dos_replace(tmp, saved) != 0) return 1;
  save_number = number;
  return 0;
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
  std::string stem(save_file);
  stem = stem.substr(0, stem.find_last_of('.'));
  int pages = count_numbered("FAX0*.PCX", 3);
  for (int page = 1; page <= pages; page++) {
    char from[32], to[64];
    snprintf(from, sizeof from, "FAX%03d.PCX", page);
    snprintf(to, sizeof to, "%s.%03d", stem.c_str(), page);
    if (dos_exists(from) && dos_replace(from, to) != 0) return -1;
  }
  return pages;
}

void print_session_log() {
  if (cfg->AutoPrint != 1) return;
  notify_status("Print Job in progress... Please Wait...");
  print_file("session.tmp");
  notify_status("");
}
