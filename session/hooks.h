// session/hooks.h -- what the layers above the session engine lend it.
//
// The engine runs the session; what the session does (the plan and its
// tasks) and where it is shown (the online window and its options) belong
// to the layers above, which install their entries at start-up.  Entries
// left null do nothing: the engine then runs with the text going to the
// notify recorder and a plan that has nothing to do.
#pragma once

struct SessionHooks {
  void (*screen_open)();    // the session screen: from here on notify_session() shows there
  void (*screen_close)();   // the session screen goes; what was beneath shows again
  int (*options)();         // the options on ESC in manual operation: 1 the session has ended
  void (*plan_prepare)();   // decides the session's work (session/plan_state.h)
  void (*plan_run)();       // one run of the session plan
  void (*mail_fetch)();     // the capture of new mail, right after the login
  // The global hot keys (notepads, a program, the log and VT100 switches),
  // offered every extended key typed in a session as 256 + scan code:
  // 1 when it was one and was handled.
  int (*hot_key)(int code);
  // The conference front end, once the host has been asked for the
  // conference: the result of its script steps (0 normally).
  int (*conference)();
};

void session_hooks_install(const SessionHooks* hooks);   // its non-null entries
void session_hooks_reset();                               // every entry null
extern SessionHooks session_hooks;
