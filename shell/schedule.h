// shell/schedule.h -- the scheduled start: the automated session begins
// by itself at a time the user gives.
//
// While a time is set, the waiting check is the kit's idle hook: every time
// the program waits for a key it compares the time of day with the target,
// refreshes the clock, and within the minute before the target queues F1
// (the main bar starts the automated session) and removes itself, so the
// session starts once however the system clock is set meanwhile.
#pragma once

struct Schedule {
  char target[6];   // "hh:mm", empty when nothing is scheduled
};
extern Schedule schedule;

int schedule_action(int item);   // "Schedule Delayed Session  [F3]"
void schedule_check();           // the waiting check (the idle hook)
// 0 and the target ("7" becomes "7:00") for an answer the schedule takes.
int schedule_parse(const char* answer, char target[6]);
void schedule_reset();
