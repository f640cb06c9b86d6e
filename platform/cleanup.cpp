// platform/cleanup.cpp
#include "platform/cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int kMaxRoutines = 16;

struct CleanupState {
  CleanupRoutine routines[kMaxRoutines];
  bool done[kMaxRoutines];
  int count = 0;
  bool installed = false;
  CleanupRoutine on_break = nullptr;
  volatile sig_atomic_t break_pending = 0;
};

CleanupState cs;

void on_fatal(int sig) {
  cleanup_run();
  signal(sig, SIG_DFL);
  _exit(3);
}

void on_interrupt(int) {
  if (cs.on_break == nullptr) on_fatal(SIGINT);
  cs.break_pending = 1;
}

void install() {
  if (cs.installed) return;
  cs.installed = true;
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGFPE, SIGILL}) signal(sig, on_fatal);
  signal(SIGINT, on_interrupt);
  atexit(cleanup_run);
}

}  // namespace

void cleanup_register(CleanupRoutine r) {
  install();
  for (int i = 0; i < cs.count; i++) {
    if (cs.routines[i] == r) {
      cs.done[i] = false;
      return;
    }
  }
  if (cs.count < kMaxRoutines) {
    cs.routines[cs.count] = r;
    cs.done[cs.count] = false;
    cs.count++;
  }
}

void cleanup_run() {
  for (int i = cs.count - 1; i >= 0; i--) {
    if (cs.done[i]) continue;
    cs.done[i] = true;
    cs.routines[i]();
  }
}

CleanupRoutine cleanup_set_break_handler(CleanupRoutine r) {
  install();
  CleanupRoutine before = cs.on_break;
  cs.on_break = r;
  return before;
}

void cleanup_poll_break() {
  if (!cs.break_pending) return;
  cs.break_pending = 0;
  if (cs.on_break) cs.on_break();
}

void cleanup_fatal(int code, const char* text) {
  cleanup_run();
  fputs(text, stderr);
  fflush(stderr);
  exit(code);
}
