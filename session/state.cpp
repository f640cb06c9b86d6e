// session/state.cpp -- the session driver's program-wide state.
#include "session/driver.h"

Session session;

void session_reset() { session = Session{}; }
