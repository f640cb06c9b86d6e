// terminal/conference.h -- the conference front end: a full-screen chat over
// the service's real-time conference.
//
// conference_run takes over once the host has been asked for the
// conference and its echo is off (tasks/conference.h): it sets the line
// width, waits for the conference's prompt ("...NCE>"), asks who is there
// and then runs the conversation: what the host says scrolls in the
// conversation window (terminal/conversation.h), a typed key starts a
// message in the entry window, which Enter sends, and the function keys and
// the options menu (F10 or Esc) turn the conference's slash commands into a
// key or a choice.  F7 (or the menu's EXIT) sends ^Z and leaves; the host's
// echo is switched back on as the session goes on by hand.  "Log Off" in the
// menu leaves and logs off.  A lost carrier ends the conversation, and the
// session with it.
//
// Every line sent is typed text: tab and the characters 0x20-0x7E (0x8A in
// a message counts as a blank), then CR.
#pragma once
#include <cstdint>

enum ConfState : int16_t {
  kConfUnbuilt = 0,   // the options menu is not built yet
  kConfIdle = 1,
  kConfJoining = 2,
  kConfExit = 3,      // leave the conversation
  kConfWaitJoin = 4,  // no group yet: " Press F5 to JOIN a Conference "
  kConfLogOff = 5,    // leave and log off
};

struct Conference {
  int16_t conf_state;
  char conf_send_to[24];   // the user named in the last private message
  int16_t bell_on;         // a BEL from the host sounds
  int menu;                // the options menu, once built
  int keys_window;         // the function-key line while the conversation runs
};
extern Conference conference;

int conference_run();          // 0, or the result of the script step that failed
void conference_menu_build();  // the options menu, once for the program's life
void conference_reset();       // the options menu forgotten (the kit's menus were reset)

// --- inside the front end (terminal/conference_menu.cpp) ---
int conference_options();   // the options menu once; 1 when it asked to leave
void conference_send(const char* text, int message);   // typed text and CR
// The name questions ("Page what user?" ...) go to the one-line prompt
// (notify_prompt).  The question, then the command with the answer after
// it ("/PAGE " ...).
void conference_ask_send(const char* question, const char* command);
