// platform/presenter.cpp -- the ncurses mirror of video memory.
#include "platform/presenter.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

constexpr int kNoPair = -1;

struct PresenterState {
  SCREEN* screen = nullptr;
  bool active = false;
  bool colour = false;
  bool bright_colours = false;   // 16 colours: bright foregrounds need no bold
  bool full = true;              // next flush sends every cell
  bool too_small = false;
  uint32_t sent_generation = 0;
  int off_row = 0, off_col = 0;
  VideoCell shown[kVideoRows][kVideoCols];
  short pairs[8][16];
  short next_pair = 1;
  char dump_path[512] = "";
};

PresenterState ps;

// PC colour numbers (black, blue, green, cyan, red, magenta, brown, white)
// in curses' order.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short pair_for(int fg, int bg) {
  short& p = ps.pairs[bg][fg];
  if (p != kNoPair) return p;
  if (ps.next_pair >= COLOR_PAIRS) return 0;
  short f = short(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
  init_pair(ps.next_pair, f, kCursesColour[bg]);
  p = ps.next_pair++;
  return p;
}

void render(const VideoCell& c, cchar_t* out) {
  attr_t a = A_NORMAL;
  short pair = 0;
  int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  if (c.attr & 0x80) a |= A_BLINK;
  if (ps.colour) {
    if ((fg & 8) && !ps.bright_colours) {
      a |= A_BOLD;
      fg &= 7;
    }
    pair = pair_for(fg, bg);
  } else {
    // Monochrome: a lit background is reverse video, blue ink on the
    // monochrome adapter is underlined, black on black is invisible.
    if (bg != 0) a |= A_REVERSE;
    else if ((fg & 7) == 0) a |= A_INVIS;
    else if ((fg & 7) == 1 && video.mode == kVideoModeMono) a |= A_UNDERLINE;
    if (fg & 8) a |= A_BOLD;
  }
  wchar_t wc[2] = {wchar_t(cp437_to_unicode(c.ch == 0 ? ' ' : c.ch)), 0};
  setcchar(out, wc, a, pair, nullptr);
}

void restore_terminal() { presenter_close(); }

void dump_at_exit() { presenter_dump_final(); }

// Raw keys, except that Ctrl-C still raises SIGINT: it is the old
// Ctrl-Break, which the clean-up module hands to the break handler.
void keep_interrupt_key() {
  termios t;
  if (tcgetattr(0, &t) != 0) return;
  t.c_lflag |= ISIG;
  if (tcsetattr(0, TCSANOW, &t) == 0) def_prog_mode();
}

void setup_curses() {
  set_escdelay(25);
  raw();
  keep_interrupt_key();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  curs_set(0);
  ps.colour = has_colors() && getenv("NO_COLOR") == nullptr;
  if (ps.colour) {
    start_color();
    ps.bright_colours = COLORS >= 16;
  }
  for (auto& row : ps.pairs) {
    for (short& p : row) p = kNoPair;
  }
  ps.next_pair = 1;
  ps.active = true;
  ps.full = true;
  cleanup_register(restore_terminal);
}

void show_too_small() {
  erase();
  char size[64];
  snprintf(size, sizeof size, "this terminal has %d x %d.", COLS, LINES);
  mvaddnstr(0, 0, "The screen needs 80 x 25 characters;", COLS);
  mvaddnstr(1, 0, size, COLS);
  mvaddnstr(2, 0, "Please make the window larger.", COLS);
  refresh();
}

}  // namespace

int presenter_start() {
  const char* env = getenv("ORVIK_HEADLESS");
  bool headless = (env && strcmp(env, "1") == 0) || !isatty(0) || !isatty(1);
  if (!headless) {
    setlocale(LC_ALL, "");
    if (presenter_open(stdout, stdin, nullptr) != 0) headless = true;
  }
  if (!headless) {
    clock_watch(0, POLLIN);
    return 1;
  }
  keyboard_set_headless(1);
  if (const char* keys = getenv("ORVIK_KEYS")) {
    if (keyboard_feed_file(keys) != 0) {
      fprintf(stderr, "orvik: the key file %s is missing or holds an unknown <key>\n", keys);
    }
  }
  if (const char* dump = getenv("ORVIK_DUMP")) {
    snprintf(ps.dump_path, sizeof ps.dump_path, "%s", dump);
    keyboard_set_dump_path(dump);
    cleanup_register(dump_at_exit);
  }
  return 0;
}

int presenter_open(FILE* out, FILE* in, const char* term) {
  if (ps.active) return 0;
  ps.screen = newterm(term, out, in);
  if (!ps.screen) return 1;
  set_term(ps.screen);
  setup_curses();
  return 0;
}

int presenter_active() { return ps.active ? 1 : 0; }

void presenter_dump_final() {
  if (!ps.dump_path[0]) return;
  video_dump_append(ps.dump_path);
  ps.dump_path[0] = 0;
}

void presenter_repaint() {
  ps.full = true;
  if (ps.active) clearok(curscr, TRUE);   // the terminal's copy is not trusted either
}

void presenter_flush() {
  if (!ps.active) return;
  if (!ps.full && ps.sent_generation == video.generation) return;
  if (LINES < kVideoRows || COLS < kVideoCols) {
    if (!ps.too_small || ps.full) show_too_small();
    ps.too_small = true;
    ps.full = false;
    ps.sent_generation = video.generation;
    return;
  }
  if (ps.too_small) {
    ps.too_small = false;
    ps.full = true;
  }
  int off_row = (LINES - kVideoRows) / 2, off_col = (COLS - kVideoCols) / 2;
  if (off_row != ps.off_row || off_col != ps.off_col) {
    ps.off_row = off_row;
    ps.off_col = off_col;
    ps.full = true;
  }
  if (ps.full) erase();
  cchar_t cc;
  for (int r = 0; r < kVideoRows; r++) {
    for (int c = 0; c < kVideoCols; c++) {
      const VideoCell& v = video.cells[r][c];
      VideoCell& s = ps.shown[r][c];
      if (!ps.full && v.ch == s.ch && v.attr == s.attr) continue;
      s = v;
      render(v, &cc);
      mvadd_wch(off_row + r, off_col + c, &cc);
    }
  }
  if (video_cursor_visible()) {
    move(off_row + video.cursor_row, off_col + video.cursor_col);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
  ps.full = false;
  ps.sent_generation = video.generation;
}

void presenter_close() {
  if (!ps.active) return;
  ps.active = false;
  curs_set(1);
  endwin();
  delscreen(ps.screen);
  ps.screen = nullptr;
  clock_watch(0, 0);
}

void presenter_suspend(const char* note) {
  if (!ps.active) return;
  def_prog_mode();
  endwin();
  if (note && *note) {
    fputs(note, stdout);
    fflush(stdout);
  }
}

void presenter_resume() {
  if (!ps.active) return;
  reset_prog_mode();
  clearok(curscr, TRUE);
  ps.full = true;
  presenter_flush();
}

void presenter_beep() {
  if (ps.active) beep();
}

int presenter_input(uint32_t* ch) {
  if (!ps.active) return 0;
  for (;;) {
    wint_t w;
    int r = get_wch(&w);
    if (r == ERR) return 0;
    if (r == KEY_CODE_YES && w == KEY_RESIZE) {
      ps.full = true;
      presenter_flush();
      continue;
    }
    *ch = uint32_t(w);
    return r == KEY_CODE_YES ? 2 : 1;
  }
}

void presenter_unget(uint32_t ch) {
  if (ps.active) unget_wch(wchar_t(ch));
}

void presenter_unget_key(int key) {
  if (ps.active) ungetch(key);
}
