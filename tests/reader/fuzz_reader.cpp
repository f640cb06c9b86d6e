// tests/reader/fuzz_reader.cpp -- fuzz target for the forum and database
// reader over a forum file or catalog of any bytes.  The first byte picks
// the mode (low four bits) and the keys (high four: paging through every block, marks, opening
// messages, threads, searches in the block); the rest is the file.  The
// reader must end, keep the file's length, and change no byte other than a
// status slot's (to a state byte).
//
// Seeds in tests/reader/fuzz/reader; scripts/fuzz.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/settings.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "reader/reader.h"
#include "shell/reader_items.h"
#include "store/fields.h"
#include "store/forums.h"
#include "store/sigs.h"
#include "tests/support/fuzz_scratch.h"

namespace {

constexpr int kModes[] = {0, 100, 16, 15, 8, 14, 101, 1, 9, 5};
// Key scripts, one key word each: PgDn, D, U, S, Enter, N, B, T, C, F2, Up, End, Home, F7 with a word.
const char* const kScripts[] = {
    "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgUp><Ctrl-Home>",
    "d<Down>s<Down>u<Enter>nnbb<Up><End><Home><Enter>",
    "<Enter>tc<F2>t<F2><Esc>",
    "<F7>e<Enter><F1><F1><Enter><F8>E<Enter>",
    "<End><PgDn><PgDn><Enter>d<PgDn><PgDn>u",
};

int escapes;

// Once the script is done: Esc until the reader has gone (a reader that
// does not go is a fault).
uint16_t out_of_keys() {
  fuzz_check(++escapes < 1000);
  return 0x011B;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_clear_folder();
  memset(cfg, 0, sizeof *cfg);
  notify_reset();
  video_reset();
  win_reset();
  kit_keys_reset();
  keyboard_reset();
  keyboard_set_headless(1);
  keyboard_set_end_handler(out_of_keys);
  escapes = 0;
  field_set(cfg->SigName[0], sizeof cfg->SigName[0], "PC Compatibles", 19);
  field_set(cfg->Username, sizeof cfg->Username, "JSMITH", 12);
  cfg->SigCount = 1;
  cfg->SigHighMsg[0] = 1;
  current_sig = 0;
  // Blocks of a few messages, so that a small file has several.
  dos_set_memory_budget(long(kReaderWorkBuffer) + kReaderMargin + 4000);
  snprintf(reader_search_text, sizeof reader_search_text, "E");
  int mode = kModes[(data[0] & 15) % (sizeof kModes / sizeof kModes[0])];
  const char* file = mode % 100 == 1 || mode % 100 == 9 || mode % 100 == 5 || mode == 101 ? "PC.DBS" : "PC.FRM";
  std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
  FILE* f = fopen(file, "wb");
  if (!f) abort();
  fwrite(before.data(), 1, before.size(), f);
  fclose(f);
  keyboard_feed(kScripts[(data[0] >> 4) % (sizeof kScripts / sizeof kScripts[0])]);
  int w = win_open(0, 0, 23, 79, "", kWinShown, 25, 80, 1, ' ');
  reader_run(file, "PC Compatibles", mode, 0);
  win_close(w);
  std::string after = fuzz_file_text(file);
  fuzz_check(after.size() == before.size());
  for (size_t i = 0; i < after.size(); i++) {
    if (after[i] == before[i]) continue;
    unsigned char b = (unsigned char)after[i];
    fuzz_check(b == kSlotRead || b == kSlotSaved || b == kSlotDeleted);
    unsigned char was = (unsigned char)before[i];
    fuzz_check(was == '\r' || was == kSlotRead || was == kSlotSaved || was == kSlotDeleted);
  }
  fuzz_check(dos_free_memory() == long(kReaderWorkBuffer) + kReaderMargin + 4000);
  return 0;
}
