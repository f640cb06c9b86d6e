// session/hooks.cpp
#include "session/hooks.h"

SessionHooks session_hooks;

void session_hooks_install(const SessionHooks* h) {
  if (!h) return;
  if (h->screen_open) session_hooks.screen_open = h->screen_open;
  if (h->screen_close) session_hooks.screen_close = h->screen_close;
  if (h->options) session_hooks.options = h->options;
  if (h->plan_prepare) session_hooks.plan_prepare = h->plan_prepare;
  if (h->plan_run) session_hooks.plan_run = h->plan_run;
  if (h->mail_fetch) session_hooks.mail_fetch = h->mail_fetch;
  if (h->hot_key) session_hooks.hot_key = h->hot_key;
  if (h->conference) session_hooks.conference = h->conference;
}

void session_hooks_reset() { session_hooks = SessionHooks{}; }
