// tests/support/service_user.h -- the settings of the test service's user
// JSMITH ("John Smith"), who dials it straight on COM1 at 19200 baud.
#pragma once

// Into the program's settings (not saved); `port` 0 leaves the number to dial alone.
void service_user_settings(const char* password, int port);
