// reader/search.cpp -- what a search collects, the search inside a block
// (F7, F8, F1), and following a reference (C) or a thread (T, F2).
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/words.h"
#include "kit/keys.h"
#include "reader/reader_state.h"
#include "shell/dialogs.h"
#include "shell/reader_items.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/sigs.h"

namespace {

// The keyword in upper case and its skip table (a keyword found in a line
// read in upper case: the search is case-blind on the line's side only).
struct Keyword {
  unsigned char text[80];
  size_t n;
  size_t skip[256];
  unsigned char upper[256];
  size_t rare;        // the keyword's rarest character, looked for first
  bool by_rare;       // rare enough that looking for it beats the skip table
};
Keyword kw;

// Letters from the most to the least frequent in English text; characters
// not listed count as rarer than any.
constexpr const char* kFrequent = " ETAOINSHRDLCUMWFGYPBVKJXQZ";
constexpr int kRareEnough = 10;   // from "L" on

int rarity(unsigned char c) {
  const char* at = strchr(kFrequent, c);
  return c && at ? int(at - kFrequent) : int(strlen(kFrequent));
}

// The next place at or after `from` where the rare character stands in
// either case, or n.
size_t next_rare(const unsigned char* s, size_t n, size_t from) {
  if (from >= n) return n;
  unsigned char up = kw.text[kw.rare];
  unsigned char low = (unsigned char)tolower(up);
  const void* a = memchr(s + from, up, n - from);
  size_t at = a ? size_t(static_cast<const unsigned char*>(a) - s) : n;
  if (low != up) {
    const void* b = memchr(s + from, low, at - from);
    if (b) at = size_t(static_cast<const unsigned char*>(b) - s);
  }
  return at;
}

// The date searches' reference: month and day (and the whole date for the
// catalog, kept by the store's date comparison).
int ref_month, ref_day;

int month_of(const char* abbreviation) {
  for (int m = 0; m < 12; m++) {
    if (strncmp(abbreviation, kMonthWords[m], 3) == 0) return m + 1;
  }
  return 0;
}

// "D-MON..." as day and month; false when it is no such word.
bool day_month(const char* date, int* day, int* month) {
  char mon[4] = "";
  if (sscanf(date, "%d-%3[A-Z]", day, mon) != 2) return false;
  *month = month_of(mon);
  return true;
}

// A forum message is not older than the reference when its month is later,
// or it is the same month and not an earlier day; the year is not looked at.
bool not_older(const char* date) {
  if (ref_day == 0) return true;
  int day = 0, month = 0;
  if (!day_month(date, &day, &month)) return false;
  return month != ref_month ? month > ref_month : day >= ref_day;
}

bool begins_any_case(const char* text, const char* with, size_t most) {
  size_t n = strnlen(with, most);
  return strncasecmp(text, with, n) == 0;
}

// The subject without a leading "RE: ".
const char* without_re(const char* subject) { return strncmp(subject, "RE: ", 4) == 0 ? subject + 4 : subject; }

bool contains_upper(const char* text, const char* what) {
  char up[kReaderLineMax + 1];
  size_t i = 0;
  for (; text[i] && i < kReaderLineMax; i++) up[i] = char(toupper((unsigned char)text[i]));
  up[i] = 0;
  char want[80];
  size_t j = 0;
  for (; what[j] && j < sizeof want - 1; j++) want[j] = char(toupper((unsigned char)what[j]));
  want[j] = 0;
  return strstr(up, want) != nullptr;
}

bool matches(const char* text, const char* what, bool exact) {
  return exact ? strstr(text, what) != nullptr : contains_upper(text, what);
}

void found_status(bool found) {
  char text[120];
  snprintf(text, sizeof text, found ? " [Press F1 to continue searching for \"%s\"]" : " [No Matches found for \"%s\"]",
           rd.find);
  reader_status(text);
}

// F7 / F8 from position `from` on: directory lines or the lines of the block.
void find_from(int from) {
  reader_status("Searching...");
  if (rd.view == kViewDirectory) {
    for (int i = from; i <= int(rd.msgs.size()); i++) {
      if (matches(rd.msgs[size_t(i - 1)]->dir, rd.find, rd.find_exact)) {
        reader_show_directory(i);
        found_status(true);
        return;
      }
    }
  } else {
    for (int i = from; i <= int(rd.lines.size()); i++) {
      if (matches(rd.lines[size_t(i - 1)]->text, rd.find, rd.find_exact)) {
        rd.pos = i;
        reader_draw_page();
        found_status(true);
        return;
      }
    }
  }
  reader_draw();
  found_status(false);
}

}  // namespace

void reader_search_prepare() {
  kw.n = 0;
  ref_day = ref_month = 0;
  const char* text = rd.search == kFindThread ? rd.thread_text : reader_search_text;
  for (int c = 0; c < 256; c++) kw.upper[c] = (unsigned char)toupper(c);
  if (rd.search == kFindKeyword || rd.search == kFindFileKeyword) {
    for (; text[kw.n] && kw.n < sizeof kw.text; kw.n++) kw.text[kw.n] = kw.upper[(unsigned char)text[kw.n]];
    for (size_t& s : kw.skip) s = kw.n;
    for (size_t i = 0; i + 1 < kw.n; i++) {
      // Both cases of a letter of the line's side skip alike.
      unsigned char c = kw.text[i];
      kw.skip[c] = kw.n - 1 - i;
      kw.skip[(unsigned char)tolower(c)] = kw.n - 1 - i;
    }
    kw.rare = 0;
    for (size_t i = 1; i < kw.n; i++) {
      if (rarity(kw.text[i]) > rarity(kw.text[kw.rare])) kw.rare = i;
    }
    kw.by_rare = kw.n > 0 && rarity(kw.text[kw.rare]) >= kRareEnough;
  } else if (rd.search == kFindDate) {
    if (!day_month(text, &ref_day, &ref_month)) ref_day = 0;
  } else if (rd.search == kFindFileDate) {
    char stamp[40];
    snprintf(stamp, sizeof stamp, "%.20s 00:00", text);
    reference_date_set(stamp);
  }
}

size_t reader_keyword_find(const char* data, size_t n, size_t from) {
  size_t m = kw.n;
  if (m == 0 || n < m) return n;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  if (kw.by_rare) {
    // Each place of the rare character, the keyword around it.
    size_t r = kw.rare;
    for (size_t at = next_rare(s, n, from + r); at + (m - r) <= n; at = next_rare(s, n, at + 1)) {
      size_t i = at - r, j = 0;
      while (j < m && kw.upper[s[i + j]] == kw.text[j]) j++;
      if (j == m) return i;
    }
    return n;
  }
  const unsigned char last = kw.text[m - 1];
  for (size_t i = from; i + m <= n; i += kw.skip[s[i + m - 1]]) {
    if (kw.upper[s[i + m - 1]] != last) continue;
    size_t j = 0;
    while (j + 1 < m && kw.upper[s[i + j]] == kw.text[j]) j++;
    if (j + 1 == m) return i;
  }
  return n;
}

bool reader_filter(const ReaderMsg* m, bool unread) {
  const char* text = reader_search_text;
  switch (rd.search) {
    case kFindTopic:
    case kFindFileTopic:
      return begins_any_case(m->topic, text, 3);
    case kFindDate:
      return not_older(m->date);
    case kFindFileDate: {
      char date[20] = "", time[20] = "";
      sscanf(m->date, "%19s %19s", date, time);
      return date_is_not_newer(date, time) == 0;
    }
    case kFindTo:
      return strcmp(m->to, text) == 0;
    case kFindMine:
      return unread && strcmp(m->to, text) == 0;
    case kFindFrom:
    case kFindAuthor:
      return strcmp(m->from, text) == 0;
    case kFindSubject:
      return strstr(m->subject, text) != nullptr;
    case kFindThread:
      return strncmp(without_re(m->subject), rd.thread_text, strnlen(rd.thread_text, 20)) == 0;
    default:
      return true;
  }
}

const char* reader_kind_words() {
  switch (rd.search) {
    case kFindTopic:
    case kFindFileTopic: return "in Topic ";
    case kFindDate:
    case kFindFileDate: return "since ";
    case kFindTo:
    case kFindMine: return "to ";
    case kFindFrom:
    case kFindAuthor: return "from ";
    default: return "for ";
  }
}

void reader_search(bool exact) {
  if (prompt_line("Enter SEARCH Keyword") != 0) {
    reader_draw();
    return;
  }
  snprintf(rd.find, sizeof rd.find, "%.63s", words.line);
  rd.find_exact = exact;
  find_from(rd.view == kViewDirectory ? rd.cur : rd.pos);
}

void reader_search_next() {
  if (!rd.find[0]) {
    kit_beep();
    return;
  }
  find_from((rd.view == kViewDirectory ? rd.cur : rd.pos) + 1);
}

void reader_follow_reference() {
  ReaderMsg* m = reader_current();
  const char* re = m ? strstr(m->subject, "(Re: Msg") : nullptr;
  if (!re) {
    kit_beep();
    return;
  }
  // The last word of the subject, its ")" made a blank.
  char last[40] = "";
  const char* end = m->subject + strlen(m->subject);
  while (end > m->subject && end[-1] == ' ') end--;
  const char* start = end;
  while (start > m->subject && start[-1] != ' ') start--;
  snprintf(last, sizeof last, "%.*s", int(end - start), start);
  if (char* paren = strchr(last, ')')) *paren = 0;
  if (!isdigit((unsigned char)last[0])) {
    kit_beep();
    return;
  }
  long number = strtol(last, nullptr, 10);
  for (size_t i = 0; i < rd.msgs.size(); i++) {
    if (rd.msgs[i]->number == number) {
      reader_show_message(int(i) + 1);
      return;
    }
  }
  kit_beep();
}

void reader_follow_thread(bool from_top) {
  if (!from_top) {
    ReaderMsg* m = reader_current();
    if (!m || rd.kind != kForumReader) {
      kit_beep();
      return;
    }
    // The subject, or the words of a reply's subject before its "(Re:".
    snprintf(rd.thread_text, sizeof rd.thread_text, "%s", m->subject);
    if (strncmp(m->subject, "RE: ", 4) == 0) {
      if (char* re = strstr(rd.thread_text, " (Re:")) *re = 0;
    }
  }
  int after = from_top ? 0 : reader_current_index();
  for (size_t i = size_t(after); i < rd.msgs.size(); i++) {
    if (strstr(rd.msgs[i]->subject, rd.thread_text)) {
      rd.thread_next_block = false;
      reader_show_message(int(i) + 1);
      return;
    }
  }
  rd.thread_next_block = true;
  reader_status(" End of Thread in this block.  Press F2 to scan next block.");
}
