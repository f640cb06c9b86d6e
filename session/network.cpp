// session/network.cpp -- the routes: which access network the dial reaches
// and the logon dialogue each one needs before the service's own login.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/app.h"
#include "core/notify.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "session/driver.h"
#include "session/interp.h"
#include "session/line.h"

namespace {

constexpr int kPttLines = 100;
constexpr int kPttLineLength = 89;

struct RoutePrefix {
  const char* prefix;
  Route route;
};

const RoutePrefix kRoutes[] = {
    {"Telenet", kRouteSprintNet}, {"SprintNet", kRouteSprintNet}, {"Tymnet", kRouteTymnet},
    {"20/20", kRoute2020},        {"PTT", kRoutePtt},
};

// Runs the lines in order; stops at the first that ends the automation.
void run_lines(const char* const* lines, int n) {
  for (int i = 0; i < n; i++) {
    if (run_line(lines[i])) return;
  }
}

void sprintnet_logon() {
  host_pause(2);
  if (session.session_baud <= 1200) {
    if (run_line("send CR")) return;
    line_pace(18);
    if (run_line("send D")) return;
  } else if (run_line("vapor @")) {
    return;
  }
  static const char* const kRest[] = {"pause 2", "send D1", "send CR", "send CR", "send CR",
                                      "answers @ C QUORRA"};
  run_lines(kRest, 6);
}

void tymnet_logon() {
  host_pause(2);
  if (session.session_baud >= 2400) {
    if (run_line("send CR")) return;
    host_pause(1);
  }
  if (run_line("vapor O")) return;
  char host[64];
  snprintf(host, sizeof host, "answers : %s", session.route == kRoute2020 ? cfg->NetHost : "QUORRA");
  if (run_line(host)) return;
  run_line("waitfor connected");
}

void direct_logon() {
  host_pause(2);
  if (run_line("send CR")) return;
  if (strstr(interp.dial_command, "0862")) return;
  host_pause(2);
  run_line("send CR");
}

int number_at_least_1(const char* text) {
  int n = atoi(text);
  return n < 1 ? 1 : n;
}

// One line of ptt.txt, already split into words; `text` is the line as read.
void ptt_line(const char* text) {
  const char* first = word(0);
  if (strcasecmp(first, "wait") == 0 || strcasecmp(first, "pause") == 0) {
    clock_sleep_seconds(static_cast<unsigned>(number_at_least_1(word(1))));
  } else if (strcasecmp(first, "linewait") == 0 || strcasecmp(first, "lw") == 0) {
    app.line_wait = static_cast<int16_t>(number_at_least_1(word(1)));
  } else if (strcasecmp(first, "charwait") == 0 || strcasecmp(first, "cw") == 0) {
    app.char_wait = static_cast<int16_t>(number_at_least_1(word(1)));
  } else if (strcasecmp(first, "rem") == 0) {
  } else if (strcasecmp(first, "nocr") == 0) {
    // "nocr TEXT": TEXT goes out without the closing CR.
    const char* rest = text + strspn(text, " ");
    rest += 4;
    if (*rest == ' ') rest++;
    line_put_text(rest);
  } else {
    send_cr_line(text);
  }
}

void ptt_logon() {
  FILE* f = dos_fopen("ptt.txt", "rb");
  if (!f) {
    notify_beep(1);
    notify_sessionf("\nThe script file %s is missing!!\n", "PTT.TXT");
    stop_automation();
    return;
  }
  host_line->flush_rx();
  host_line->flush_tx();
  char text[kPttLineLength + 2];
  for (int n = 0; n < kPttLines && fgets(text, sizeof text, f); n++) {
    if (text[0] == '\0' || text[0] == 26) break;
    text[strcspn(text, "\r\n")] = '\0';
    uint16_t key = keyboard_read();
    if (key && session_esc_handler(key)) break;
    words_split(text);
    notify_session("\n");
    ptt_line(text);
  }
  fclose(f);
}

}  // namespace

int route_from_access(const char* access) {
  for (const RoutePrefix& r : kRoutes) {
    if (strncasecmp(access, r.prefix, strlen(r.prefix)) == 0) return r.route;
  }
  return kRouteDirect;
}

void network_logon() {
  switch (session.route) {
    case kRouteSprintNet: sprintnet_logon(); break;
    case kRouteTymnet:
    case kRoute2020: tymnet_logon(); break;
    case kRoutePtt: ptt_logon(); break;
    default: direct_logon(); break;
  }
}
