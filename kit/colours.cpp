// kit/colours.cpp
#include "kit/colours.h"

#include "platform/video.h"

KitColours kit_colours;
ColourSet kit_colour_sets[kColourSets];
KitDefaults kit_defaults;

namespace {

constexpr KitColours kStandard = {0, 1, 2, 3, 4, 5, 6, 7, 8, 128, 16, -1};

}  // namespace

uint8_t kit_attr(int fg, int bg) { return uint8_t(bg * kit_colours.background + fg); }

int kit_adapter_mono() {
  if (((video_equipment() >> 4) & 3) == 3) return 1;
  return (video_ega_info() & 0x02) ? 1 : 0;   // an EGA driving a monochrome monitor
}

void kit_colour_sets_compose(int alternate) {
  const KitColours& k = kit_colours;
  int hi = k.white + k.bright;
  if (!alternate) {
    // 0 plain, 1 the shell's windows (white on blue), 2 notices (on red),
    // 3 dialog boxes (black on cyan).
    kit_colour_sets[0] = {kit_attr(k.white, k.black), kit_attr(k.white, k.black),
                          kit_attr(hi, k.black), kit_attr(k.brown + k.bright, k.black),
                          kit_attr(hi, k.black), kit_attr(k.black, k.white)};
    kit_colour_sets[1] = {kit_attr(k.white, k.blue), kit_attr(k.white, k.blue),
                          kit_attr(hi, k.blue), kit_attr(k.brown + k.bright, k.blue),
                          kit_attr(hi, k.blue), kit_attr(k.blue, k.white)};
    kit_colour_sets[2] = {kit_attr(hi, k.red), kit_attr(hi, k.red), kit_attr(k.brown + k.bright, k.red),
                          kit_attr(k.brown + k.bright, k.red), kit_attr(hi, k.red),
                          kit_attr(k.red, k.white)};
    kit_colour_sets[3] = {kit_attr(k.black, k.cyan), kit_attr(k.black, k.cyan),
                          kit_attr(k.blue, k.cyan), kit_attr(k.red, k.cyan),
                          kit_attr(hi, k.cyan), kit_attr(k.white, k.black)};
    return;
  }
  // The alternate set: light text on black, dialogs black on light grey.
  for (ColourSet& s : kit_colour_sets) {
    s = {kit_attr(k.white, k.black), kit_attr(hi, k.black), kit_attr(hi, k.black),
         kit_attr(k.cyan + k.bright, k.black), kit_attr(hi, k.black), kit_attr(k.black, k.white)};
  }
  kit_colour_sets[3] = {kit_attr(k.black, k.white), kit_attr(k.black, k.white),
                        kit_attr(k.black, k.white), kit_attr(k.blue, k.white),
                        kit_attr(k.blue, k.white), kit_attr(k.white, k.black)};
}

void kit_colours_reset() {
  kit_colours = kStandard;
  kit_defaults = {0x70, 0x07, 0x07};
  kit_colour_sets_compose(0);
}
