// store/topic_dates.cpp -- a topic's catalog date as typed and as stored.
#include <cstdio>
#include <cstring>

#include "store/fields.h"
#include "store/sigs.h"

int topic_date_from_typed(const char* typed, char out[20]) {
  int month, day, year;
  if (sscanf(typed, "%2d/%2d/%2d", &month, &day, &year) != 3) return 1;
  if (month < 0 || month > 12 || day < 0 || day > 31 || year < 0) return 1;
  const char* name = month >= 1 ? kMonthWords[month - 1] : "";
  snprintf(out, 20, "%d-%s-%d", day, name, year >= 51 ? 1900 + year : 2000 + year);
  return 0;
}

void topic_date_to_typed(const char* stored, char out[9]) {
  int day = 0, month = 0, year = 0;
  char word[4] = "";
  // "D-MON-YYYY", perhaps followed by a time; the month may be missing.
  if (sscanf(stored, "%d-%3[A-Z]-%d", &day, word, &year) != 3) {
    sscanf(stored, "%d--%d", &day, &year);
  }
  for (int m = 0; m < 12; m++) {
    if (strcmp(word, kMonthWords[m]) == 0) month = m + 1;
  }
  year = year >= 1901 && year <= 1999 ? year - 1900 : year >= 2000 ? (year - 2000) % 100 : 0;
  if (day < 0 || day > 99) day = 0;
  snprintf(out, 9, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
}
