// platform/keyboard.cpp -- terminal keys and scripted keys as BIOS key words.
#include "platform/keyboard.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/presenter.h"
#include "platform/video.h"

namespace {

using uchar = unsigned char;

constexpr int kQueueSize = 8192;
constexpr uint16_t kDumpWord = 0xFFFF;   // queue marker for <Dump>

struct KeyboardState {
  uint16_t queue[kQueueSize];
  int head = 0, count = 0;
  bool headless = false;
  char dump_path[kDosPath] = "";
  KeysEndedHandler on_end = nullptr;
};

KeyboardState kb;

// Scan codes of the US layout for the printable ASCII characters 0x20-0x7E.
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};

uint16_t word_of(uint8_t scan, uint8_t ascii) { return uint16_t(scan << 8 | ascii); }

uint8_t letter_scan(int c) { return kAsciiScan[toupper(c) - 0x20]; }

uint16_t alt_word(int c) {
  if (isalpha(c)) return word_of(letter_scan(c), 0);
  if (c >= '1' && c <= '9') return word_of(uint8_t(0x78 + c - '1'), 0);
  if (c == '0') return word_of(0x81, 0);
  return 0;
}

// The F-key scan codes by modifier: plain, Shift, Ctrl, Alt; F11 and F12 apart.
uint16_t fkey_word(int n, int modifier) {
  static constexpr uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};
  static constexpr uint8_t kF11[4] = {0x85, 0x87, 0x89, 0x8B};
  if (n < 1 || n > 12 || modifier < 0 || modifier > 3) return 0;
  if (n <= 10) return word_of(uint8_t(kBase[modifier] + n - 1), 0);
  return word_of(uint8_t(kF11[modifier] + n - 11), 0);
}

struct NamedKey {
  const char* name;
  uint16_t word;
};

constexpr NamedKey kNamed[] = {
    {"enter", 0x1C0D}, {"cr", 0x1C0D},     {"esc", 0x011B},    {"tab", 0x0F09},
    {"backtab", 0x0F00}, {"bs", 0x0E08},   {"backspace", 0x0E08}, {"space", 0x3920},
    {"lt", 0x333C},    {"up", 0x4800},     {"down", 0x5000},   {"left", 0x4B00},
    {"right", 0x4D00}, {"home", 0x4700},   {"end", 0x4F00},    {"pgup", 0x4900},
    {"pgdn", 0x5100},  {"ins", 0x5200},    {"del", 0x5300},    {"dump", kDumpWord},
    {"ctrl-home", 0x7700}, {"ctrl-pgup", 0x8400},
};

uint16_t named_word(const char* name) {
  for (const NamedKey& k : kNamed) {
    if (strcasecmp(k.name, name) == 0) return k.word;
  }
  static constexpr const char* kPrefix[4] = {"", "shift-", "ctrl-", "alt-"};
  for (int m = 3; m >= 0; m--) {
    size_t len = strlen(kPrefix[m]);
    if (strncasecmp(name, kPrefix[m], len) != 0) continue;
    const char* rest = name + len;
    if ((rest[0] == 'f' || rest[0] == 'F') && isdigit(uchar(rest[1]))) {
      int n = 0;
      for (const char* p = rest + 1; *p; p++) {
        if (!isdigit(uchar(*p))) return 0;
        n = n * 10 + (*p - '0');
      }
      return fkey_word(n, m);
    }
    if (m == 3 && rest[0] && !rest[1]) return alt_word(rest[0]);
    if (m == 2 && rest[0] && !rest[1] && isalpha(uchar(rest[0]))) {
      return word_of(letter_scan(rest[0]), uint8_t(toupper(rest[0]) - '@'));
    }
  }
  return 0;
}

// Decodes one UTF-8 character at *p, leaving *p on its last byte.
uint32_t utf8_next(const char** p) {
  const uchar* s = reinterpret_cast<const uchar*>(*p);
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : s[0] >= 0xC0 ? 1 : 0;
  uint32_t cp = extra ? s[0] & (0x3F >> extra) : s[0];
  for (int i = 1; i <= extra; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (s[i] & 0x3F);
  }
  *p += extra;
  return cp;
}

}  // namespace

void keyboard_reset() {
  kb.head = kb.count = 0;
  kb.headless = false;
  kb.dump_path[0] = 0;
  kb.on_end = nullptr;
}

void keyboard_set_headless(int on) { kb.headless = on != 0; }
int keyboard_is_headless() { return kb.headless ? 1 : 0; }

int keyboard_feed(const char* text) {
  uint16_t words[kQueueSize];
  int n = 0;
  for (const char* p = text; *p; p++) {
    uint16_t w;
    if (*p == '\r' || *p == '\n') continue;
    if (*p == '<') {
      const char* close = strchr(p, '>');
      if (!close || close - p > 15) return 1;
      char name[16];
      memcpy(name, p + 1, size_t(close - p - 1));
      name[close - p - 1] = 0;
      w = named_word(name);
      if (w == 0) return 1;
      p = close;
    } else {
      w = keyboard_from_char(utf8_next(&p));
      if (w == 0) return 1;
    }
    if (n == kQueueSize || kb.count + n >= kQueueSize) return 1;
    words[n++] = w;
  }
  for (int i = 0; i < n; i++) kb.queue[(kb.head + kb.count++) % kQueueSize] = words[i];
  return 0;
}

int keyboard_feed_file(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 1;
  static char text[kQueueSize * 4];
  size_t len = 0;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#') continue;
    size_t l = strlen(line);
    if (len + l >= sizeof text) break;
    memcpy(text + len, line, l);
    len += l;
  }
  fclose(f);
  text[len] = 0;
  return keyboard_feed(text);
}

void keyboard_set_dump_path(const char* path) { snprintf(kb.dump_path, sizeof kb.dump_path, "%s", path); }

uint16_t keyboard_read() {
  if (kb.headless) {
    while (kb.count > 0) {
      uint16_t w = kb.queue[kb.head];
      kb.head = (kb.head + 1) % kQueueSize;
      kb.count--;
      if (w != kDumpWord) return w;
      if (kb.dump_path[0]) video_dump_append(kb.dump_path);
    }
    return 0;
  }
  uint32_t ch;
  int kind = presenter_input(&ch);
  if (kind == 2) return keyboard_from_function_key(int(ch));
  if (kind != 1) return 0;
  if (ch == kEsc) {
    // Esc followed at once by a letter or digit is the terminal's Alt key.
    uint32_t next;
    int k2 = presenter_input(&next);
    if (k2 == 1 && next < 128 && isalnum(int(next))) return alt_word(int(next));
    if (k2 == 1) presenter_unget(next);
    if (k2 == 2) presenter_unget_key(int(next));
  }
  return keyboard_from_char(ch);
}

int keyboard_exhausted() { return kb.headless && kb.count == 0 ? 1 : 0; }

void keyboard_set_end_handler(KeysEndedHandler h) { kb.on_end = h; }

uint16_t keyboard_keys_ended() {
  if (kb.on_end) return kb.on_end();
  fprintf(stderr, "orvik: no more keys for this headless run; ending.\n");
  exit(0);
}

uint16_t keyboard_wait_key() {
  for (;;) {
    uint16_t w = keyboard_read();
    if (w) return w;
    if (keyboard_exhausted()) return keyboard_keys_ended();
    presenter_flush();
    clock_idle(50);
  }
}

int keyboard_code(uint16_t word) {
  uint8_t ascii = uint8_t(word & 0xFF);
  if (ascii != 0 && ascii != 0xE0) return ascii;
  return 256 + (word >> 8);
}

uint16_t keyboard_word(int code) {
  if (code >= 256) return uint16_t((code - 256) << 8);
  if (code >= 0x80) return uint16_t(code & 0xFF);
  return keyboard_from_char(uint32_t(code));
}

uint16_t keyboard_from_char(uint32_t ch) {
  switch (ch) {
    case 13: case 10: return 0x1C0D;
    case 8: case 127: return 0x0E08;
    case 9: return 0x0F09;
    case kEsc: return 0x011B;
    default: break;
  }
  if (ch >= 1 && ch <= 26) return word_of(letter_scan(int('@' + ch)), uint8_t(ch));
  if (ch >= 0x20 && ch < 0x7F) return word_of(kAsciiScan[ch - 0x20], uint8_t(ch));
  if (ch >= 0x80) return cp437_from_unicode(ch);
  return 0;
}

uint16_t keyboard_from_function_key(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(60)) {
    int n = key - KEY_F(0);
    static constexpr int kModifier[5] = {0, 1, 2, -1, 3};   // F1-12, F13-24, F25-36, F37-48, F49-60
    int m = kModifier[(n - 1) / 12];
    return m < 0 ? 0 : fkey_word((n - 1) % 12 + 1, m);
  }
  switch (key) {
    case KEY_UP: return 0x4800;
    case KEY_DOWN: return 0x5000;
    case KEY_LEFT: return 0x4B00;
    case KEY_RIGHT: return 0x4D00;
    case KEY_HOME: return 0x4700;
    case KEY_END: return 0x4F00;
    case KEY_PPAGE: return 0x4900;
    case KEY_NPAGE: return 0x5100;
    case KEY_IC: return 0x5200;
    case KEY_DC: return 0x5300;
    case KEY_BACKSPACE: return 0x0E08;
    case KEY_ENTER: return 0x1C0D;
    case KEY_BTAB: return 0x0F00;
    case KEY_SLEFT: return 0x7300;    // shown as Ctrl-Left by the BIOS
    case KEY_SRIGHT: return 0x7400;
    default: return 0;
  }
}
