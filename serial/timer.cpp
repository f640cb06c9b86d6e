// serial/timer.cpp -- sixteen countdowns on the timer tick, the tick
// counter, short pacing waits, and the last-chance clean-up.
#include "serial/timer.h"

#include "platform/cleanup.h"
#include "platform/pc.h"
#include "serial/com.h"

namespace {

constexpr int kSlots = 16;
constexpr int kTickVector = 0x08;
constexpr unsigned kMaxTenths = 36000;

enum : uint8_t { kFree = 0, kAllocated = 1, kWithRoutine = 2 };

struct TimerSlot {
  uint8_t state;
  volatile uint16_t countdown;
  TimerRoutine routine;
};

struct TimerState {
  TimerSlot slots[kSlots];
  volatile uint16_t ticks;
  PcVector saved_vector;
  bool set_up;
  bool cleaned_up;
};

TimerState ts;

TimerSlot* slot_of(TimerHandle t) {
  for (TimerSlot& s : ts.slots) {
    if (t == &s.countdown) return &s;
  }
  return nullptr;
}

void tick_handler() {
  pc_sti();
  ts.ticks = uint16_t(ts.ticks + 1);
  for (TimerSlot& s : ts.slots) {
    if (s.countdown == 0) continue;
    s.countdown = uint16_t(s.countdown - 1);
    if (s.countdown == 0 && s.state == kWithRoutine) s.routine();
  }
  ts.saved_vector();
}

void timer_cleanup() {
  if (!ts.set_up || ts.cleaned_up) return;
  ts.cleaned_up = true;
  com_close_all();
  pc_set_vector(kTickVector, ts.saved_vector);
}

void set_up() {
  if (ts.set_up) return;
  ts.set_up = true;
  cleanup_register(timer_cleanup);  // exit and the fatal signals (code 3)
  ts.saved_vector = pc_get_vector(kTickVector);
  pc_set_vector(kTickVector, tick_handler);
}

}  // namespace

TimerHandle timer_alloc() {
  set_up();
  for (TimerSlot& s : ts.slots) {
    if (s.state != kFree) continue;
    s.state = kAllocated;
    return &s.countdown;
  }
  return nullptr;
}

void timer_free(TimerHandle t) {
  set_up();
  TimerSlot* s = slot_of(t);
  if (!s) return;
  unsigned flag = pc_irq_save();
  s->countdown = 0;
  s->state = kFree;
  s->routine = nullptr;
  pc_irq_restore(flag);
}

void timer_set(TimerHandle t, unsigned tenths) {
  set_up();
  if (!slot_of(t)) return;
  if (tenths > kMaxTenths) tenths = kMaxTenths;
  *t = uint16_t((tenths * 182 + 50) / 100);
}

unsigned timer_left(TimerHandle t) {
  set_up();
  pc_poll_clock();
  if (!slot_of(t)) return 0;
  return (unsigned(*t) * 100 + 91) / 182;
}

int timer_expired(TimerHandle t) {
  set_up();
  if (!slot_of(t)) return 1;
  if (*t == 0) return 1;
  pc_idle();  // a running timer is a wait: let the PC idle
  return *t == 0 ? 1 : 0;
}

void timer_set_callback(TimerHandle t, TimerRoutine r) {
  set_up();
  TimerSlot* s = slot_of(t);
  if (!s || s->state == kFree) return;
  unsigned flag = pc_irq_save();
  s->routine = r;
  s->state = kWithRoutine;
  pc_irq_restore(flag);
}

void tick_wait() {
  set_up();
  uint16_t start = ts.ticks;
  while (uint16_t(ts.ticks - start) < 2) pc_idle();
}

void tick_pause(int n) {
  for (int i = 0; i < n; i++) tick_wait();
}

uint16_t tick_count() {
  set_up();
  pc_poll_clock();
  return ts.ticks;
}

void timer_reset() {
  if (ts.set_up && !ts.cleaned_up && pc_get_vector(kTickVector) == tick_handler) {
    pc_set_vector(kTickVector, ts.saved_vector);
  }
  ts = TimerState{};
}
