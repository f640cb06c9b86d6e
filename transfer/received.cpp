// transfer/received.cpp
#include "transfer/received.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "store/owned.h"
#include "transfer/fileinfo.h"

namespace {

constexpr int kMostTries = 999;

enum class Why { none, owned, unusable, not_plain, present };

// The progress line for a file stored under another name than offered.
constexpr const char* kWhy[] = {
    "",
    "  %s is this program's own file: stored as %s",
    "  no usable name offered: stored as %s",
    "  %s is not a plain file here: stored as %s",
    "  %s is there already: stored as %s",
};

struct Received {
  char prefer[kDosPath];
  char store_as[kDosPath];
  char last[kDosPath];
};
Received rx;

std::string join(const char* dir, const char* name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':') path += '/';
  return path.append(name);
}

bool free_name(const char* dir, const char* name) {
  char found[kDosPath];
  return name[0] && !owned_name(name) && dos_entry(dir, name, found) == kDosNoEntry;
}

// "STEM~k.EXT" within 8.3: the stem is cut to make room for the mark.  An
// extension that only the program's own files have ("*.DIS") is dropped.
void numbered(const char* base, int k, char* out, size_t size) {
  const char* dot = strchr(base, '.');
  size_t stem = dot ? size_t(dot - base) : strlen(base);
  char mark[8];
  int m = snprintf(mark, sizeof mark, "~%d", k);
  if (stem + size_t(m) > 8) stem = 8 - size_t(m);
  snprintf(out, size, "%.*s%s%s", int(stem), base, mark, dot ? dot : "");
  if (owned_name(out)) snprintf(out, size, "%.*s%s", int(stem), base, mark);
}

// The text of the receive directory's record of partial downloads, one
// name a line; "" when there is none.
std::string partial_list(const char* dir) {
  std::string text;
  FILE* f = dos_fopen(join(dir, kPartialList).c_str(), "rb");
  if (!f) return text;
  char buf[1024];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);
  return text;
}

// Finds `name` in the record's text: the offset of its line, or npos.
size_t partial_find(const std::string& text, const char* name) {
  size_t len = strlen(name);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end - at == len && strncasecmp(text.data() + at, name, len) == 0) return at;
    at = end + 2;
  }
  return std::string::npos;
}

void partial_mark(const char* dir, const char* name, bool on) {
  std::string text = partial_list(dir);
  size_t at = partial_find(text, name);
  if (on == (at != std::string::npos)) return;
  if (on) {
    text.append(name).append("\r\n");
  } else {
    text.erase(at, strlen(name) + 2);
  }
  std::string path = join(dir, kPartialList);
  if (text.empty()) {
    dos_remove(path.c_str());
  } else {
    dos_save_whole(path.c_str(), text.data(), text.size(), false);
  }
}

}  // namespace

void received_prefer(const char* name) {
  snprintf(rx.prefer, sizeof rx.prefer, "%s", name ? name : "");
}

void received_store_as(const char* name) {
  snprintf(rx.store_as, sizeof rx.store_as, "%s", name ? name : "");
}

const char* received_last_name() { return rx.last; }

void received_reset() { rx = Received{}; }

int received_choose(ReceivedFile* f, const char* dir, const char* offered, ReceiveUse use,
                    TransferProgress progress) {
  *f = ReceivedFile{};
  snprintf(f->dir, sizeof f->dir, "%s", dir);
  char wanted[kDosPath];
  snprintf(wanted, sizeof wanted, "%s", rx.store_as);
  rx.store_as[0] = 0;
  const char* base = wanted[0] ? wanted : offered[0] ? offered : kNoName;
  char found[kDosPath];
  DosEntry there = dos_entry(dir, base, found);
  // Only a partial download of this program's may be taken up again under
  // a name the caller chose.
  if (wanted[0] && there == kDosPlainFile)
    use = partial_find(partial_list(dir), found) != std::string::npos ? kReceiveReuse : kReceiveAside;
  Why why = Why::none;
  if (owned_name(base)) {
    why = Why::owned;
  } else if (strcmp(base, kNoName) == 0) {
    why = Why::unusable;
  } else if (there == kDosOtherEntry) {
    why = Why::not_plain;
  } else if (there == kDosPlainFile && use == kReceiveAside) {
    why = Why::present;
  }
  if (why == Why::none) {
    snprintf(f->name, sizeof f->name, "%s", there == kDosPlainFile ? found : base);
    f->present = there == kDosPlainFile;
    f->partial = f->present && partial_find(partial_list(dir), f->name) != std::string::npos;
  } else if (rx.prefer[0] && !owned_name(rx.prefer) &&
             (there = dos_entry(dir, rx.prefer, found)) != kDosOtherEntry) {
    // The caller's own name may replace what is there under it, as a
    // target it names does; nothing of that file is resumed.
    snprintf(f->name, sizeof f->name, "%s", there == kDosPlainFile ? found : rx.prefer);
    f->present = there == kDosPlainFile;
  } else if (free_name(dir, base)) {
    snprintf(f->name, sizeof f->name, "%s", base);
  } else {
    for (int k = 1; !f->name[0] && k <= kMostTries; k++) {
      char name[kFileNameMax + 4];
      numbered(base, k, name, sizeof name);
      if (free_name(dir, name)) snprintf(f->name, sizeof f->name, "%s", name);
    }
  }
  if (why != Why::none) rx.prefer[0] = 0;
  snprintf(f->path, sizeof f->path, "%s", join(dir, f->name).c_str());
  snprintf(rx.last, sizeof rx.last, "%s", f->name);
  if (!f->name[0]) return 1;
  if (why != Why::none && progress) {
    char line[2 * kDosPath];
    if (why == Why::unusable) {
      snprintf(line, sizeof line, kWhy[int(why)], f->path);
    } else {
      snprintf(line, sizeof line, kWhy[int(why)], base, f->path);
    }
    progress(1, line, long(strlen(line)));
  }
  return 0;
}

FILE* received_open(ReceivedFile* f, long offset) {
  FILE* file = dos_fopen_in(f->dir, f->name, offset > 0 ? 'u' : f->present ? 'w' : 'n');
  if (file && offset > 0 && fseek(file, offset, SEEK_SET) != 0) {
    fclose(file);
    file = nullptr;
  }
  if (!file) return nullptr;
  if (!f->partial) partial_mark(f->dir, f->name, true);
  f->partial = true;
  return file;
}

void received_complete(const ReceivedFile* f) {
  if (f->partial) partial_mark(f->dir, f->name, false);
}
