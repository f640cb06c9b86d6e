// kit/colours.h -- the kit's colour table, colour sets and default attributes.
//
// Attributes are composed as background * 16 + foreground from the colour
// numbers of the table below.  The table can be changed before windows open
// (a monochrome adapter turns the coloured entries white), and the colour
// sets that windows are opened with are then composed from it.
#pragma once
#include <cstdint>

struct KitColours {
  int16_t black, blue, green, cyan, red, magenta, brown, white;
  int16_t bright, blink, background, own;   // +8, +128, x16, -1 = the window's own
};
extern KitColours kit_colours;

// A window's colours: its text, its frame, its title, and the attributes of
// the print-coded highlight (^a), bright (^b) and reverse (^r) codes.
struct ColourSet {
  uint8_t text, frame, title, highlight, bright, reverse;
};
constexpr int kColourSets = 4;
extern ColourSet kit_colour_sets[kColourSets];

// Default attributes of fields, highlighted fields and text.
struct KitDefaults {
  uint8_t field, field_active, text;
};
extern KitDefaults kit_defaults;

void kit_colours_reset();              // standard palette and sets, defaults 0x70 / 7 / 7
int kit_adapter_mono();                // 1 when the BIOS reports a monochrome display
void kit_colour_sets_compose(int alternate);   // the sets from the current table
uint8_t kit_attr(int fg, int bg);      // bg * background + fg
