// session/date.cpp -- the date words of host listings and their order.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "session/host.h"

namespace {

struct When {
  int day, month, year, hour, minute;
};

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int full_year(int year) {
  if (year >= 100) return year;
  return year < 70 ? 2000 + year : 1900 + year;
}

// "DD-MON-YY" or "DD-MON-YYYY", then "HH:MM" (the time may be missing).
When parse(const char* date, const char* time) {
  When w{};
  w.day = atoi(date);
  const char* dash = strchr(date, '-');
  if (dash) {
    for (int m = 0; m < 12; m++) {
      if (strncmp(dash + 1, kMonths[m], 3) == 0) w.month = m + 1;
    }
    const char* dash2 = strchr(dash + 1, '-');
    if (dash2) w.year = full_year(atoi(dash2 + 1));
  }
  if (time && *time) {
    w.hour = atoi(time);
    const char* colon = strchr(time, ':');
    if (colon) w.minute = atoi(colon + 1);
  }
  return w;
}

}  // namespace

int date_word(const char* word) {
  if (strstr(word, "-19")) return 1;
  for (const char* p = strstr(word, "-20"); p; p = strstr(p + 1, "-20")) {
    if (isdigit(static_cast<unsigned char>(p[3])) && isdigit(static_cast<unsigned char>(p[4]))) return 1;
  }
  return 0;
}

int date_not_newer(const char* reference, const char* date, const char* time) {
  char ref_date[40] = "", ref_time[40] = "";
  sscanf(reference, "%39s %39s", ref_date, ref_time);
  When ref = parse(ref_date, ref_time);
  if (ref.day == 0) return 0;
  When got = parse(date, time);
  if (got.day == 0 || got.month == 0) return 2;
  const int a[4] = {got.year, got.month, got.day, got.hour};
  const int b[4] = {ref.year, ref.month, ref.day, ref.hour};
  for (int i = 0; i < 4; i++) {
    if (a[i] != b[i]) return a[i] < b[i] ? 1 : 0;
  }
  return got.minute <= ref.minute ? 1 : 0;
}
