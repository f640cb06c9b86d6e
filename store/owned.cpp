// store/owned.cpp
#include "store/owned.h"

#include <cctype>
#include <cstring>

#include "core/settings.h"
#include "store/import.h"
#include "store/mailbox.h"
#include "store/sigs.h"

namespace {

constexpr const char* kOwned[] = {
    // settings, the mailbox and its side files
    kConfigName, kEmailDat, kEmailTxt, "EMAIL.BAD", "EMAIL.B#", kMailPackTmp, kImportMark,
    "M#.MAI", "M#.KEY", "M#.CC", "TMP#.UPL", "TMPTXT.$$$", "TMP$$$.$$$", "TMP.$$$", kMailCopyFile,
    // the SIG table and each SIG's files
    kSigsDat, kSigsTmp, "@.FRM", "@.DBS", "@.DMP", "@.TMP", "@.TPC", "@.DB", "@.VRX",
    // captures and the session's own files
    "SESSION.TMP", kMailCapture, "FTP.TMP", "session.log", "MESSAGES.TMP", "ptt.txt",
    // save files, FAX pages on their way to them
    "SAV0#.BIN", "SAV0#.#", "FAX#.PCX",
    // notepads, lists, command files
    "NOTEPAD.TXT", "NOTEPAD#.TXT", "*.DIS", "*.CMD",
    // the earlier product's files and the converter's work files
    "CONFIG.DAT", "FORUM.DAT", "MESSAGES.DAT", "MESSAGES.TXT", "CONFIG.PRE", "FORUM.PRE",
    "MESSAGES.PRE",
    // programs run from this directory
    "PIP", "VRXFAX.EXE",
    // the receive directory's record of partial downloads
    kPartialList,
};

bool same(char a, char b) {
  return toupper(static_cast<unsigned char>(a)) == toupper(static_cast<unsigned char>(b));
}

bool is_stem(const char* name, size_t n) {
  if (!cfg || n == 0) return false;
  for (const auto& sig : cfg->SigName) {
    size_t len = 0;   // the first word, within the field
    while (len < sizeof sig && sig[len] && sig[len] != ' ') len++;
    if (len != n) continue;
    size_t i = 0;
    while (i < n && same(sig[i], name[i])) i++;
    if (i == n) return true;
  }
  return false;
}

bool match(const char* p, const char* n) {
  if (!*p) return !*n;
  if (*p == '*') {
    for (const char* at = n;; at++) {
      if (match(p + 1, at)) return true;
      if (!*at) return false;
    }
  }
  if (*p == '#') {
    const char* at = n;
    while (isdigit(static_cast<unsigned char>(*at))) {
      at++;
      if (match(p + 1, at)) return true;
    }
    return false;
  }
  if (*p == '@') {
    for (const char* at = n + 1; at <= n + strlen(n); at++)
      if (is_stem(n, size_t(at - n)) && match(p + 1, at)) return true;
    return false;
  }
  return same(*p, *n) && match(p + 1, n + 1);
}

}  // namespace

int owned_name(const char* name) {
  for (const char* pattern : kOwned)
    if (match(pattern, name)) return 1;
  return 0;
}
