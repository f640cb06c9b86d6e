// tasks/sig_visit.cpp -- the start of a SIG visit: which SIG, the way to
// its forum, and how it is read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/settings.h"
#include "core/words.h"
#include "session/driver.h"
#include "session/host.h"
#include "session/interp.h"
#include "session/plan_state.h"
#include "store/sigs.h"
#include "tasks/forum.h"

SigVisit sig_visit;

void sig_visit_reset() { sig_visit = SigVisit{}; }

namespace {

// The one read method that stays chosen until the user changes it.
constexpr const char* kThreadOrder = "READ NEW NS FT";

// The area code: the SIG's code, or for "OTH" the words typed at the
// service's "What MENU?".  A custom group ("GRO CUS" and the like) whose
// SIG name is a number is a custom area.
void area_code(char* out, size_t size) {
  const char* code = cfg->SigCode[sig_visit.current_sig];
  snprintf(out, size, "%.3s", code);
  if (strcmp(out, "OTH") != 0 || !sig_visit.record_loaded) return;
  snprintf(out, size, "%s", sig_table.rec.menu_words);
  words_split(out);
  if (strncasecmp(word(1), "CU", 2) == 0 && atoi(sig_visit.sig_name_line) > 0) sig_visit.custom_area = 1;
}

// The home SIG is reached by "FORUM" alone, a SIG of the main menu by its
// name, a bulletin board SIG as "BB" of its area; any other by area and
// name, with "GO" unless the host is at its main prompt.
void go_command_build(const char* code) {
  const char* name = sig_visit.sig_name_line;
  char* go = sig_visit.go_command;
  size_t size = sizeof sig_visit.go_command;
  if (strncmp(code, "DEF", 3) == 0) {
    go[0] = '\0';
  } else if (strncmp(code, "MAI", 3) == 0) {
    snprintf(go, size, "GO %-3.3s", name);
  } else if (strncasecmp(name, "BBS", 3) == 0) {
    snprintf(go, size, "GO %s BB", code);
  } else if (interp.at_main_prompt == 1) {
    snprintf(go, size, "%s %-3.3s", code, name);
  } else {
    snprintf(go, size, "GO %s %-3.3s", code, name);
  }
  interp.at_main_prompt = 0;
}

// "/" when the visit does not read.  A visit for the topic list reads
// nothing, so it leaves a one-time read method for the next visit that does.
void read_command_build() {
  char* read = session.forum_read_command;
  size_t size = sizeof session.forum_read_command;
  uint16_t flags = cfg->SigFlags[sig_visit.current_sig];
  snprintf(read, size, "/");
  reader.capture_pending_end = 0;
  if (!(flags & kSigRetrieve) || !(cfg->SessionFlags & kGetSigMessages) || (flags & kSigTopicList)) return;
  if (!(flags & kSigReadMethod)) {
    snprintf(read, size, "READ NEW NS");
    return;
  }
  settings_dirty = 1;
  const char* method = sig_table.rec.read_method;
  if (!sig_visit.record_loaded) {
    snprintf(read, size, "READ NEW NS");
  } else if (strcmp(method, kThreadOrder) == 0) {
    snprintf(read, size, "%s", kThreadOrder);
  } else {
    snprintf(read, size, "READ NS %s", method);
    sig_visit.method_once = 1;
  }
}

}  // namespace

void sig_visit_prepare() {
  sig_visit_reset();
  int sig = plan.visit_list[plan.visit_index];
  sig_visit.current_sig = static_cast<int16_t>(sig);
  current_sig = sig;
  reader.current_sig = static_cast<int16_t>(sig);
  // A record that cannot be read counts as an empty one: no topics, no
  // read method, no menu words of another SIG.
  sig_visit.record_loaded = sig_record_load() == 0;
  if (!sig_visit.record_loaded) sig_record_clear();
  snprintf(sig_visit.sig_name_line, sizeof sig_visit.sig_name_line, "%.20s", cfg->SigName[sig]);
  snprintf(sig_visit.stem, sizeof sig_visit.stem, "%s", sig_visit.sig_name_line);
  sig_visit.stem[strcspn(sig_visit.stem, " ")] = '\0';
  char code[sizeof sig_table.rec.menu_words];
  area_code(code, sizeof code);
  go_command_build(code);
  read_command_build();
  plan.visit_index++;
  plan.visits_left--;
}
