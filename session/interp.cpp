// session/interp.cpp -- line classification, the prefix and skip rules and
// the table of command letters.
#include "session/interp.h"

#include <cstring>

#include "core/app.h"
#include "core/words.h"
#include "session/host.h"

Interp interp;

void interp_reset() {
  interp = Interp{};
  interp.at_main_prompt = 1;
  interp.redial_count = 3;
}

void stop_automation() {
  interp.automation_active = 0;
  app.stay_online = 0;
  interp.stop_requested = 1;
}

namespace {

void cmd_nothing() {}

struct Command {
  char letter;
  void (*run)();
};

// Letters not listed here (b, d, g, h, q and the rest) do nothing.  The
// flag changes of e, f, i, j, k, o and t are made in classify_flags, before
// the skip rule is applied; the letters without a run of their own are done
// by then.
const Command kCommands[] = {
    {'a', cmd_answers},  {'c', cmd_check},    {'e', cmd_nothing},  {'f', cmd_forum},
    {'i', cmd_newcat},   {'j', cmd_nothing},  {'k', cmd_nothing},  {'l', cmd_login},
    {'m', cmd_mailit},   {'n', cmd_newcat},   {'o', cmd_newcat},   {'p', cmd_pause},
    {'r', cmd_realtime}, {'s', cmd_send},     {'t', cmd_nothing},  {'u', cmd_long_pause},
    {'v', cmd_vapor},    {'w', cmd_waitfor},  {'x', cmd_xmodem},   {'y', cmd_ymodem},
    {'z', cmd_drain},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == 21, "one entry per command letter");

const Command* find_command(char letter) {
  for (const Command& c : kCommands) {
    if (c.letter == letter) return &c;
  }
  return nullptr;
}

void classify_flags(char letter) {
  switch (letter) {
    case 'e':
      interp.logged_in = 1;
      interp.forum_mode = 0;
      interp.automation_active = 0;
      break;
    case 'f': interp.forum_mode = 1; break;
    case 'i': interp.catalog_once = 1; break;
    case 'j':
      interp.item_group = 1;
      interp.skip_item = 0;
      break;
    case 'k':
      interp.item_group = 0;
      interp.skip_item = 0;
      break;
    case 'o': interp.subject_retry = 1; break;
    case 't': capture_close(); break;
    default: break;
  }
}

// The group prefix rules.  Returns 0 when the line is passed over.
int prefix_allows(char prefix) {
  switch (prefix) {
    case '1': return !interp.skip_item;
    case '2': return 0;
    case '3':
      if (interp.group3_failed) return 0;
      interp.group3_active = 1;
      return 1;
    case '4':
      interp.sig_skip = interp.group3_failed = interp.group3_active = interp.skip_item = 0;
      return 1;
    default:
      if (interp.skip_item) return 1;   // decided by the letter below
      if (interp.group3_failed) {
        interp.group3_failed = 0;
        return 1;
      }
      return !interp.sig_skip;
  }
}

}  // namespace

namespace {

char rest[kLineBufferSize];

}  // namespace

void words_rest_wipe() { explicit_bzero(rest, sizeof rest); }

const char* words_rest(int n) {
  rest[0] = '\0';
  if (n >= words.count) return rest;
  const char* from = words.start[n];
  size_t len = static_cast<size_t>(words.end[words.count - 1] - from);
  memcpy(rest, from, len);
  rest[len] = '\0';
  for (size_t i = 0; i < len; i++) {
    if (rest[i] == '\0') rest[i] = ' ';
  }
  return rest;
}

void execute_line() {
  if (words.count == 0) return;
  char* first = words.start[0];
  char prefix = 0;
  if (*first >= '1' && *first <= '4') prefix = *first++;
  if (!prefix_allows(prefix)) return;
  words.start[0] = first;   // the command word without its prefix
  char letter = *first;
  if (letter == '\0') return;
  classify_flags(letter);
  if (interp.skip_item) {
    if (letter == 'm') interp.skip_item = 0;
    return;
  }
  if (interp.stop_requested) {
    stop_automation();
    return;
  }
  interp.prompt_candidate = 0;
  const Command* command = find_command(letter);
  if (command) command->run();
}

int run_line(const char* text) {
  words_split(text);
  words_trim();
  execute_line();
  return interp.automation_active ? 0 : 1;
}
