// tests/session/live_session.h -- the state a test's session on a real line
// starts from.
#pragma once

// The real clock, a headless keyboard, an empty screen and message hooks,
// the settings of the current directory, the real host line and no
// session hooks: a test then installs what its session needs.
void live_session_reset();

// One automated session on the clock scaled by `clock_scale`, then, when
// `import` and the session completed with captures, their import.
void live_session_automated(unsigned clock_scale, bool import);
