// bench/screen_bench.cpp -- bytes the presenter sends to a terminal.
//
// The main window with its menu bar is drawn on an xterm-type terminal that
// writes into a file; then an unchanged screen is flushed again, a
// pull-down is opened and closed, and the whole screen is repainted.  The
// repaint is the peer the others are measured against.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/settings.h"
#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "shell/mainwin.h"
#include "shell/menus.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

FILE* terminal_file;
long sent_before;

long sent() {
  fflush(terminal_file);
  struct stat st;
  fstat(fileno(terminal_file), &st);
  return long(st.st_size);
}

long since_last() {
  long now = sent();
  long d = now - sent_before;
  sent_before = now;
  return d;
}

long measure_idle_flushes(int n) {
  since_last();
  for (int i = 0; i < n; i++) presenter_flush();
  return since_last();
}

// Runs while the pull-down waits for its key: the change that opened it,
// then the same screen painted whole.
long opened_bytes = -1, open_repaint = -1;
void on_idle() {
  if (opened_bytes >= 0) return;
  presenter_flush();
  opened_bytes = since_last();
  presenter_repaint();
  presenter_flush();
  open_repaint = since_last();
}

}  // namespace

int main() {
  char dir[] = "/tmp/orvik-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  setenv("ORVIK_HEADLESS", "1", 1);
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  settings_load();
  mailbox_startup();
  screen_setup();
  dos_set_memory_budget(583680);
  menu_tree_build();
  main_window_open();
  status_line_create();
  status_area_refresh();

  terminal_file = tmpfile();
  FILE* in = fopen("/dev/null", "r");
  if (presenter_open(terminal_file, in, "xterm-256color") != 0) {
    fprintf(stderr, "no terminal description for xterm-256color\n");
    return 1;
  }
  kit_set_idle_hook(nullptr);
  presenter_flush();
  long first = since_last();

  long unchanged = measure_idle_flushes(1000);

  // Communications opened from the bar and closed again.
  keyboard_set_headless(1);
  keyboard_feed("<Esc><Esc>");
  kit_set_idle_hook(on_idle);
  kit_push_key('c');
  menu_run(shell_menus.main_bar);
  kit_set_idle_hook(nullptr);
  presenter_flush();
  long closed = since_last();
  long menu = opened_bytes + closed;

  presenter_repaint();
  presenter_flush();
  long repaint = since_last();
  presenter_close();

  printf("first screen           %6ld bytes\n", first);
  printf("1000 unchanged flushes %6ld bytes\n", unchanged);
  printf("menu open + close      %6ld bytes (open %ld, close %ld)\n", menu, opened_bytes, closed);
  printf("full repaint, menu open %5ld bytes\n", open_repaint);
  printf("full repaint, closed   %6ld bytes\n", repaint);
  long naive = open_repaint + repaint;   // a presenter that repaints on every change
  printf("menu / one repaint     %6.2f\n", double(menu) / double(open_repaint));
  printf("menu / two repaints    %6.2f\n", double(menu) / double(naive));
  int ok = unchanged == 0 && menu < open_repaint;
  printf("%s\n", ok ? "ok: nothing sent for an unchanged screen; opening and closing a menu costs "
                         "less than one repaint"
                    : "NOT OK");
  std::string cleanup = std::string("rm -rf ") + dir;
  if (system(cleanup.c_str()) != 0) return 1;
  return ok ? 0 : 1;
}
