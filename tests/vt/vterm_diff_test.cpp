// The emulator against a reference screen: the same recorded byte streams
// (vttest's screens, a colour listing, an editor session) go into both, and
// at every point where the recorded program waited for a key the 24 x 80
// cells must hold the same text.  The only differences allowed are the
// emulator's own rules, each named below with its reason.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video.h"
#include "vt/vt.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<size_t> checkpoints(const std::string& bytes, const std::string& steps_path) {
  std::vector<size_t> at;
  std::ifstream in(steps_path);
  for (size_t n; in >> n;) at.push_back(n);
  // Before each clear of the whole screen, too: that is a screen finished.
  for (size_t p = bytes.find("\033[2J"); p != std::string::npos; p = bytes.find("\033[2J", p + 1)) at.push_back(p);
  std::sort(at.begin(), at.end());
  return at;
}

struct Reference {
  VTerm* vt;
  VTermScreen* screen;
  Reference() : vt(vterm_new(kVtLines, 80)) {
    vterm_set_utf8(vt, 0);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Reference() { vterm_free(vt); }
  uint32_t at(int row, int col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell.chars[0] ? cell.chars[0] : ' ';
  }
};

uint32_t ours(int row, int col) {
  uint8_t ch = video_get(row, col).ch;
  return cp437_to_unicode(ch);
}

std::string row_text(uint32_t (*get)(int, int), int r) {  // UTF-8
  std::string s;
  char buf[8];
  for (int c = 0; c < 80; c++) s.append(buf, size_t(utf8_encode(get(r, c), buf)));
  return s;
}

// Cell differences that a rule of this emulator explains.
enum Allow : unsigned {
  // Special graphics are drawn with the PC characters of this emulator's
  // table (the PC has no other glyphs), and 0x5F is a blank as on a VT100:
  // each such glyph pairs with the reference's glyph for the same byte.
  kPcGraphics = 1,
  // The saved cursor brings back the character sets with it (ESC 7 / ESC 8
  // as on a VT100); the reference restores only the position, so after a
  // restore it may show the ASCII byte where this screen shows its graphic.
  kSavedSets = 2,
};

struct GlyphPair {
  uint32_t reference, ours, ascii;
};

// The pairs of kPcGraphics, read off both emulators for bytes 0x5F-0x7E.
std::vector<GlyphPair> graphics_pairs() {
  std::vector<GlyphPair> pairs;
  Reference ref;
  video_reset();
  vt_state = VtState{};
  vt_prepare();
  const char* start = "\033(0";
  vterm_input_write(ref.vt, start, 3);
  for (const char* p = start; *p; p++) vt_feed(*p);
  for (int b = 0x5F; b <= 0x7E; b++) {
    char c = char(b);
    vterm_input_write(ref.vt, &c, 1);
    vt_feed(b);
    int col = b - 0x5F;
    pairs.push_back(GlyphPair{ref.at(0, col), ours(0, col), uint32_t(b)});
  }
  return pairs;
}

const std::vector<GlyphPair>& glyph_pairs() {
  static const std::vector<GlyphPair> pairs = graphics_pairs();
  return pairs;
}

bool allowed(uint32_t mine, uint32_t theirs, unsigned rules) {
  for (const GlyphPair& g : glyph_pairs()) {
    if ((rules & kPcGraphics) && mine == g.ours && theirs == g.reference) return true;
    if ((rules & kSavedSets) && mine == g.ours && theirs == g.ascii) return true;
  }
  return false;
}

// The rows that differ at one checkpoint beyond what the rules allow, as
// "row: ours" over "    reference".
std::string differences(Reference& ref, unsigned rules) {
  std::string out;
  for (int r = 0; r < kVtLines; r++) {
    bool differ = false;
    for (int c = 0; c < 80; c++) {
      uint32_t mine = ours(r, c), theirs = ref.at(r, c);
      if (mine != theirs && !allowed(mine, theirs, rules)) differ = true;
    }
    if (!differ) continue;
    char head[8];
    snprintf(head, sizeof head, "%02d: ", r + 1);
    out += head + row_text(ours, r) + "\n    ";
    char buf[8];
    for (int c = 0; c < 80; c++) out.append(buf, size_t(utf8_encode(ref.at(r, c), buf)));
    out += "\n";
  }
  return out;
}

// What the reference is given differs from the stream only where this
// emulator follows a rule of its own; each rule and its reason:
//
//  - ESC # and its byte are ignored (this terminal has no double-size lines
//    and no alignment pattern), so ESC # 8 does not fill the screen with
//    E's: the reference does not see ESC # sequences.
//  - Bytes with bit 7 set are not displayed (the line is 7-bit text): the
//    reference does not see them.
//  - 132-column mode keeps 24 lines and shows the first 80 columns of each:
//    at ESC [ ? 3 h / l the reference is resized to 132 / 80 columns and
//    cleared, as the mode switch clears the screen, and the first 80 columns
//    are compared.
struct Fed {
  std::string text;
  int width;   // the columns the reference has after this piece
};

std::vector<Fed> reference_pieces(const std::string& bytes) {
  std::vector<Fed> out(1, Fed{"", 0});
  for (size_t i = 0; i < bytes.size(); i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '#') {
      i += 2;
      continue;
    }
    if (c >= 0x80) continue;
    if (bytes.compare(i, 5, "\033[?3h") == 0 || bytes.compare(i, 5, "\033[?3l") == 0) {
      out.push_back(Fed{"", bytes[i + 4] == 'h' ? kVtMaxWidth : 80});
      i += 4;
      continue;
    }
    out.back().text += char(c);
  }
  return out;
}

void feed_reference(Reference& ref, const std::string& piece) {
  for (const Fed& f : reference_pieces(piece)) {
    if (f.width) {
      vterm_set_size(ref.vt, kVtLines, f.width);
      vterm_input_write(ref.vt, "\033[H\033[2J", 7);
    }
    if (!f.text.empty()) vterm_input_write(ref.vt, f.text.data(), f.text.size());
  }
}

void run_stream(const char* name, unsigned rules) {
  const std::string dir = ORVIK_VT_STREAMS;
  const std::string bytes = slurp(dir + "/" + name);
  ASSERT_FALSE(bytes.empty()) << name;
  glyph_pairs();   // read off both emulators before the stream begins
  std::vector<size_t> at = checkpoints(bytes, dir + "/" + name + ".steps");
  video_reset();
  vt_state = VtState{};
  vt_prepare();
  Reference ref;
  size_t done = 0;
  for (size_t stop : at) {
    if (stop > bytes.size()) stop = bytes.size();
    if (stop < done) continue;
    for (size_t i = done; i < stop; i++) vt_feed(static_cast<unsigned char>(bytes[i]));
    feed_reference(ref, bytes.substr(done, stop - done));
    done = stop;
    std::string diff = differences(ref, rules);
    if (!diff.empty()) ADD_FAILURE() << name << " at byte " << stop << ":\n" << diff;
  }
}

TEST(VtReference, VttestCursorMovements) { run_stream("vttest_cursor.bin", 0); }
TEST(VtReference, VttestScreenFeatures) { run_stream("vttest_screen.bin", kPcGraphics | kSavedSets); }
TEST(VtReference, VttestCharacterSets) { run_stream("vttest_charsets.bin", kPcGraphics); }
TEST(VtReference, ColourListing) { run_stream("ls_colour.bin", 0); }
TEST(VtReference, EditorSession) { run_stream("vim_session.bin", 0); }

}  // namespace
