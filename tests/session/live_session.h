// tests/session/live_session.h -- the state a test's session on a real line
// starts from.
#pragma once

// The real clock, a headless keyboard, an empty screen and message hooks,
// the settings of the current directory, the real host line and no
// session hooks: a test then installs what its session needs.
void live_session_reset();
