// vt/vt_feed.cpp -- the emulator's state, its resets and the byte-in state
// machine: ground, escape, CSI and DEC private states.
#include <cstring>

#include "platform/ascii.h"
#include "platform/video.h"
#include "vt/vt.h"
#include "vt/vt_screen.h"

VtState vt_state;
VtOutput vt_output;

namespace {

VtState& t = vt_state;

constexpr int kParamCap = 9999;   // a longer number stays at this

// Special graphics, bytes 0x5F-0x7E, as PC characters.
const uint8_t kGraphics[] = {
    0x20, 0x04, 0xB0, 0x09, 0x0C, 0x0D, 0x0A, 0xF8, 0xF1, 0x12, 0x0B, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5,
    0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0xD8, 0x9C, 0x07};
static_assert(sizeof kGraphics == 0x7F - 0x5F, "one PC character per byte 0x5F-0x7E");

constexpr uint8_t kUkPound = 0x9C;

// SGR colour numbers 0-7 as PC colours.
const uint8_t kPcColour[8] = {0, 4, 2, 14, 1, 5, 3, 15};

void send_text(const char* text) {
  if (!vt_output.send) return;
  for (; *text; text++) vt_output.send(static_cast<unsigned char>(*text));
}

void identify() { send_text("\033[?1;2c"); }

int param(int i, int fallback) { return i < t.nparams && t.params[i] != 0 ? t.params[i] : fallback; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void home() {
  t.line = t.origin ? t.top : 1;
  t.col = 1;
}

void tabs_default() {
  memset(t.tabs, 0, sizeof t.tabs);
  for (int c = 9; c <= kVtMaxWidth; c += 8) t.tabs[c] = 1;
}

// --- movement --------------------------------------------------------------

void index_down() {
  if (t.line == t.bottom) {
    vts_scroll(t.top, t.bottom, 1);
  } else if (t.line < kVtLines) {
    t.line++;
  }
}

void index_up() {
  if (t.line == t.top) {
    vts_scroll(t.top, t.bottom, -1);
  } else if (t.line > 1) {
    t.line--;
  }
}

void cursor_to(int line, int col) {
  if (t.origin) {
    t.line = int16_t(clamp(line + t.top - 1, t.top, t.bottom));
  } else {
    t.line = int16_t(clamp(line, 1, kVtLines));
  }
  t.col = int16_t(clamp(col, 1, t.width));
}

// Up and down stop at the region's edge when the cursor is inside it, at
// the screen's edge otherwise.
void cursor_up(int n) {
  int limit = t.line >= t.top ? t.top : 1;
  t.line = int16_t(clamp(t.line - n, limit, kVtLines));
}

void cursor_down(int n) {
  int limit = t.line <= t.bottom ? t.bottom : kVtLines;
  t.line = int16_t(clamp(t.line + n, 1, limit));
}

// The column the cursor shows in: a due wrap waits on the last one.
int shown_col() { return t.col > t.width ? t.width : t.col; }

// To the next stop; with none to the right, to the last column.
void tab() {
  int c = shown_col() + 1;
  while (c < t.width && !t.tabs[c]) c++;
  t.col = int16_t(c > t.width ? t.width : c);
}

// --- display ---------------------------------------------------------------

uint8_t glyph(int byte) {
  uint8_t set = t.current_set ? t.g1 : t.g0;
  if (set == kVtGraphics && byte >= 0x5F) return kGraphics[byte - 0x5F];
  if (set == kVtUnitedKingdom && byte == '#') return kUkPound;
  return uint8_t(byte);
}

void display(int byte) {
  if (t.col > t.width) {
    if (t.autowrap) {
      index_down();
      t.col = 1;
    } else {
      t.col = t.width;
    }
  }
  if (t.insert) vts_shift_right(t.line, t.col);
  vts_put(t.line, t.col, glyph(byte), vt_attribute());
  t.col++;
}

// --- erasing ---------------------------------------------------------------

void erase_display(int how) {
  if (how == 0) {
    vts_erase(t.line, t.col, kVtMaxWidth);
    vts_erase_lines(t.line + 1, kVtLines);
  } else if (how == 1) {
    vts_erase_lines(1, t.line - 1);
    vts_erase(t.line, 1, t.col);
  } else if (how == 2) {
    vts_erase_lines(1, kVtLines);
  }
}

void erase_line(int how) {
  if (how == 0) vts_erase(t.line, t.col, kVtMaxWidth);
  if (how == 1) vts_erase(t.line, 1, t.col);
  if (how == 2) vts_erase(t.line, 1, kVtMaxWidth);
}

// --- modes and attributes --------------------------------------------------

void new_normal(uint8_t colours) {
  if (colours == t.normal) return;
  vts_repaint(t.normal, colours);
  t.normal = colours;
}

void attributes() {
  int n = t.nparams > 0 ? t.nparams : 1;
  for (int i = 0; i < n; i++) {
    int p = i < t.nparams ? t.params[i] : 0;
    if (i == 0) t.bold = t.blink = t.underline = t.reversed = 0;
    switch (p) {
      case 0: case 22: t.bold = t.blink = t.underline = t.reversed = 0; break;
      case 1: t.bold = 1; break;
      case 2: t.bold = 0; break;
      case 4: t.underline = 1; break;
      case 5: t.blink = 1; break;
      case 7: t.reversed = 1; break;
      case 24: t.underline = 0; break;
      case 25: t.blink = 0; break;
      case 27: t.reversed = 0; break;
      default:
        if (p >= 30 && p <= 37) new_normal(uint8_t((t.normal & 0xF0) | kPcColour[p - 30]));
        if (p >= 40 && p <= 47) new_normal(uint8_t((kPcColour[p - 40] << 4) | (t.normal & 0x0F)));
        break;
    }
  }
}

void ansi_mode(int on) {
  for (int i = 0; i < t.nparams; i++) {
    if (t.params[i] == 4) t.insert = uint8_t(on);
    if (t.params[i] == 20) t.newline = uint8_t(on);
  }
}

void dec_mode(int on) {
  for (int i = 0; i < t.nparams; i++) {
    switch (t.params[i]) {
      case 1: t.cursor_prefix = on ? 'O' : '['; break;
      case 3:
        t.width = on ? kVtMaxWidth : 80;
        vts_erase_lines(1, kVtLines);
        t.origin = 0;
        t.top = 1;
        t.bottom = kVtLines;
        home();
        break;
      case 5:
        if (t.reverse_screen != on) {
          t.reverse_screen = uint8_t(on);
          vts_swap_all();
        }
        break;
      case 6:
        t.origin = uint8_t(on);
        home();
        break;
      case 7: t.autowrap = uint8_t(on); break;
      case 25: t.cursor_visible = uint8_t(on); break;
      default: break;
    }
  }
}

void set_region() {
  int top = param(0, 1), bottom = param(1, kVtLines);
  if (top >= bottom || bottom > kVtLines) return;
  t.top = int16_t(top);
  t.bottom = int16_t(bottom);
  home();
}

void save_cursor() { t.saved = VtCursor{t.col, t.line, t.current_set, t.g0, t.g1, t.origin}; }

void restore_cursor() {
  t.current_set = t.saved.current_set;
  t.g0 = t.saved.g0;
  t.g1 = t.saved.g1;
  t.origin = t.saved.origin;
  t.line = int16_t(clamp(t.saved.line, 1, kVtLines));
  t.col = int16_t(clamp(t.saved.col, 1, t.width));
}

// --- the states ------------------------------------------------------------

int ground(int byte) {
  if (byte >= 0x20 && byte <= 0x7E) {
    display(byte);
    return kVtText;
  }
  switch (byte) {
    case kBel:
      if (vt_output.bell) vt_output.bell();
      return kVtText;
    case kBs:
      t.col = int16_t(clamp(shown_col() - 1, 1, t.width));
      return kVtText;
    case kTab: tab(); return kVtText;
    case kLf:
      if (t.newline) t.col = 1;
      index_down();
      return kVtText;
    case kVt: case kFf: index_down(); return kVtText;
    case kCr: t.col = 1; return kVtText;
    case kSo: t.current_set = 1; return kVtText;
    case kSi: t.current_set = 0; return kVtText;
    case kEsc: t.parse = kVtEscape; return kVtControl;
    default: return kVtControl;   // ignored
  }
}

void full_reset() {
  vt_reset();
  vt_keys_reset();
}

int escape(int byte) {
  t.parse = kVtGround;
  switch (byte) {
    case '#': t.parse = kVtSkipOne; break;
    case '(': t.parse = kVtDesignate0; break;
    case ')': t.parse = kVtDesignate1; break;
    case '[':
      t.parse = kVtCsi;
      t.nparams = 0;
      t.overflow = 0;
      memset(t.params, 0, sizeof t.params);
      break;
    case '7': save_cursor(); break;
    case '8': restore_cursor(); break;
    case '=': t.keypad_application = 1; break;
    case '>': t.keypad_application = 0; break;
    case 'D': index_down(); break;
    case 'E':
      t.col = 1;
      index_down();
      return kVtNewLine;
    case 'H':
      if (t.col <= kVtMaxWidth) t.tabs[t.col] = 1;
      break;
    case 'M': index_up(); break;
    case 'Z': identify(); break;
    case 'c': full_reset(); break;
    case kEsc: t.parse = kVtEscape; break;   // a new sequence begins
    case 'P': case ']': case '^': case '_': t.parse = kVtString; break;
    default:
      // An intermediate: the sequence is one this terminal does not know,
      // and its final byte goes with it.
      if (byte >= 0x20 && byte <= 0x2F) t.parse = kVtSkipOne;
      break;
  }
  return kVtControl;
}

void designate(uint8_t* set, int byte) {
  if (byte == '0') *set = kVtGraphics;
  if (byte == 'A') *set = kVtUnitedKingdom;
  if (byte == 'B') *set = kVtUsAscii;
}

int csi_final(int byte) {
  switch (byte) {
    case 'A': cursor_up(param(0, 1)); break;
    case 'B': cursor_down(param(0, 1)); break;
    case 'C': t.col = int16_t(clamp(t.col + param(0, 1), 1, t.width)); break;
    case 'D': t.col = int16_t(clamp(shown_col() - param(0, 1), 1, t.width)); break;
    case 'H': case 'f': cursor_to(param(0, 1), param(1, 1)); return kVtNewLine;
    case 'J': erase_display(param(0, 0)); return kVtNewLine;
    case 'K': erase_line(param(0, 0)); return kVtNewLine;
    case 'c':
      if (param(0, 0) == 0) identify();
      break;
    case 'g':
      if (param(0, 0) == 0 && t.col <= kVtMaxWidth) t.tabs[t.col] = 0;
      if (param(0, 0) == 3) memset(t.tabs, 0, sizeof t.tabs);
      break;
    case 'h': ansi_mode(1); break;
    case 'l': ansi_mode(0); break;
    case 'm': attributes(); break;
    case 'r': set_region(); break;
    default: break;
  }
  return kVtControl;
}

int dec_final(int byte) {
  if (byte == 'h') dec_mode(1);
  if (byte == 'l') dec_mode(0);
  return kVtControl;
}

// CSI and DEC private: digits and ';' collect the parameters, a final byte
// acts, anything else ends the sequence.
int sequence(int byte) {
  byte &= 0x7F;
  if (byte >= '0' && byte <= '9') {
    if (t.nparams == 0) t.nparams = 1;
    if (!t.overflow) {
      int32_t& p = t.params[t.nparams - 1];
      p = p * 10 + (byte - '0');
      if (p > kParamCap) p = kParamCap;
    }
    return kVtControl;
  }
  if (byte == ';') {
    if (t.nparams == 0) t.nparams = 1;
    if (t.nparams >= kVtMaxParams) {
      t.overflow = 1;
    } else {
      t.nparams++;
    }
    return kVtControl;
  }
  if (byte == '?' && t.parse == kVtCsi && t.last_byte == '[') {
    t.parse = kVtDec;
    return kVtControl;
  }
  if (byte >= 0x20 && byte <= 0x3F) {   // intermediates and other markers: not ours
    t.overflow = 1;
    return kVtControl;
  }
  int dec = t.parse == kVtDec;
  t.parse = kVtGround;
  if (byte == kEsc) {
    t.parse = kVtEscape;
    return kVtControl;
  }
  if (byte < 0x40 || byte > 0x7E || t.overflow) return kVtControl;
  return dec ? dec_final(byte) : csi_final(byte);
}

int step(int byte) {
  // A control character inside a sequence acts as in the ground state and
  // the sequence goes on (hosts put CR, BS or VT in the middle of moves);
  // ESC starts a new sequence, CAN and SUB cancel it.
  int inside = t.parse != kVtGround && t.parse != kVtString;
  if (inside && byte < 0x20) {
    if (byte == kCan || byte == kSub) {
      t.parse = kVtGround;
      return kVtControl;
    }
    if (byte != kEsc) return ground(byte);
  }
  switch (t.parse) {
    case kVtGround: return ground(byte);
    case kVtEscape: return escape(byte);
    case kVtSkipOne: t.parse = kVtGround; return kVtControl;
    case kVtDesignate0: t.parse = kVtGround; designate(&t.g0, byte); return kVtControl;
    case kVtDesignate1: t.parse = kVtGround; designate(&t.g1, byte); return kVtControl;
    case kVtString:
      if (byte == kEsc) t.parse = kVtEscape;
      if (byte == kBel || byte == kCan || byte == kSub) t.parse = kVtGround;
      return kVtControl;
    default: return sequence(byte);
  }
}

}  // namespace

void vt_set_send(void (*send)(int byte)) { vt_output.send = send; }
void vt_set_bell(void (*bell)()) { vt_output.bell = bell; }

uint8_t vt_attribute() {
  uint8_t a = t.normal;
  if (t.underline && t.mono) a = uint8_t((a & 0xF0) | 0x01);
  if (t.reversed || (t.underline && !t.mono)) a = vts_swap(a);
  if (t.bold) a |= 0x08;
  if (t.blink) a |= 0x80;
  return t.reverse_screen ? vts_swap(a) : a;
}

void vt_screen_init() {
  t.mono = video_mode() == kVideoModeMono;
  int row, col;
  video_get_cursor(&row, &col);
  uint8_t attr = video_get(row, col).attr;
  t.startup_normal = attr ? attr : 0x07;
}

void vt_reset() {
  uint8_t mono = t.mono, normal = t.startup_normal ? t.startup_normal : 0x07, prepared = t.prepared;
  uint8_t prefix = t.cursor_prefix, keypad = t.keypad_application, del = t.backspace_del;
  t = VtState{};
  t.mono = mono;
  t.startup_normal = normal;
  t.prepared = prepared;
  t.cursor_prefix = prefix;
  t.keypad_application = keypad;
  t.backspace_del = del;
  t.normal = normal;
  t.col = t.line = 1;
  t.width = 80;
  t.top = 1;
  t.bottom = kVtLines;
  t.cursor_visible = 1;
  tabs_default();
  t.saved = VtCursor{1, 1, 0, 0, 0, 0};
  vts_erase_lines(1, kVtLines);
  vts_cursor();
}

void vt_keys_reset() {
  t.cursor_prefix = '[';
  t.keypad_application = 0;
  t.backspace_del = 1;
}

void vt_prepare() {
  if (t.prepared) return;
  vt_screen_init();
  vt_keys_reset();
  vt_reset();
  t.prepared = 1;
}

int vt_feed(int byte) {
  byte &= 0xFF;
  int cls = step(byte);
  t.last_byte = uint8_t(byte);
  vts_cursor();
  return cls;
}
