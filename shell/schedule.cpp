// shell/schedule.cpp
#include "shell/schedule.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/form.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "shell/dialogs.h"
#include "shell/status.h"

Schedule schedule;

namespace {

constexpr int kNoticeColumn = 45;
constexpr int kSecondsPerDay = 24 * 3600;

// "hh:mm:ss.hh" as seconds, missing parts 0.
long seconds_of(const char* text) {
  int part[3] = {0, 0, 0};
  for (int i = 0; i < 3 && *text; i++) {
    part[i] = atoi(text);
    text += strcspn(text, ":");
    if (*text == ':') text++;
  }
  return part[0] * 3600L + part[1] * 60L + part[2];
}

}  // namespace

void schedule_reset() { schedule = Schedule{}; }

int schedule_parse(const char* answer, char target[6]) {
  char text[8];
  snprintf(text, sizeof text, "%.5s", answer);
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  int hours = atoi(text);
  if (!((hours >= 1 && hours <= 23) || text[0] == '0')) return 1;
  if (n < 3) snprintf(text + n, sizeof text - n, ":00");
  snprintf(target, 6, "%.5s", text);
  return 0;
}

void schedule_check() {
  char now[9];
  kit_time_now(now);
  long left = seconds_of(schedule.target) - seconds_of(now);
  if (left < 0) left += kSecondsPerDay;
  kit_clock_refresh();
  if (left / 3600 == 0 && left / 60 % 60 == 0) {
    kit_set_idle_hook(nullptr);
    schedule.target[0] = 0;
    kit_push_key(kKeyF1);
  }
}

int schedule_action(int) {
  kit_set_idle_hook(nullptr);
  if (schedule.target[0]) {
    schedule.target[0] = 0;
    status_text_at("                       ", kNoticeColumn);
  }
  int w = prompt_box_open();
  win_print_at(w, 1, 0, "Schedule Login for what Time:", -1);
  char answer[6] = "     ";
  int form = form_create(w);
  field_define(form, 1, 29, "xxxxx", answer, nullptr, "", -1);
  int r = form_read(form);
  form_close(form);
  win_close(w);
  char target[6];
  if (r != 0 || schedule_parse(answer, target) != 0) {
    if (r == 0) kit_beep();
    status_clock_reinstall();
    return 0;
  }
  snprintf(schedule.target, sizeof schedule.target, "%s", target);
  kit_set_idle_hook(schedule_check);
  char notice[40];
  snprintf(notice, sizeof notice, "  [Waiting Until %s]   ", schedule.target);
  status_text_at(notice, kNoticeColumn);
  return 0;
}
