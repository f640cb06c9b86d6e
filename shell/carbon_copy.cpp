// shell/carbon_copy.cpp
#include "shell/carbon_copy.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/words.h"
#include "kit/keys.h"
#include "platform/dos.h"
#include "shell/dialogs.h"
#include "shell/status.h"
#include "store/mailbox.h"

namespace {

constexpr int kMaxRecipients = 10;

// A recipient as the service's copy list wants it: an Internet address is
// quoted after the word internet.
std::string recipient(const char* w) {
  if (strchr(w, '@') && strncasecmp(w, "internet", 8) != 0) {
    return std::string("internet\"").append(w).append("\"");
  }
  return w;
}

}  // namespace

int carbon_copies(int n) {
  char name[32];
  mail_side_name(name, sizeof name, n, "cc");
  FILE* f = dos_fopen(name, "wb");
  if (!f) {
    kit_beep();
    return 0;
  }
  status_show(" Press RETURN when done.");
  kit_sound_switch(0);
  std::string line;
  int count = 0;
  bool full = false;
  while (count < kMaxRecipients && !full && prompt_line("Send copy to: ") == 0) {
    char copy[kLineBufferSize];
    snprintf(copy, sizeof copy, "%s", words.line);
    words_split(copy);
    for (int i = 0; i < words.count; i++) {
      // The service reads the list as names parted by commas.
      std::string r = std::string(line.empty() ? "" : ", ").append(recipient(word(i)));
      if (line.size() + r.size() > kCarbonCopyLineMax) {
        kit_sound_switch(1);
        kit_beep();
        full = true;
        break;
      }
      line += r;
      count++;
    }
  }
  kit_sound_switch(1);
  bool ok = true;
  if (count > 0) {
    status_show(" Please wait...");
    line += "\r\n";
    ok = fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  if (fclose(f) != 0) ok = false;
  if (count == 0 || !ok) dos_remove(name);
  if (!ok) {
    beep_times(2);
    status_show("The copy list could not be written; no copies.");
    return 0;
  }
  status_show("");
  return count;
}
