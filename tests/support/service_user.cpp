// tests/support/service_user.cpp
#include "tests/support/service_user.h"

#include <cstdio>

#include "core/settings.h"

void service_user_settings(const char* password, int port) {
  snprintf(cfg->Username, sizeof cfg->Username, "JSMITH");
  password_put(password);
  snprintf(cfg->RealName, sizeof cfg->RealName, "John Smith");
  snprintf(cfg->Access, sizeof cfg->Access, "Direct");
  if (port) snprintf(cfg->PhoneNum, sizeof cfg->PhoneNum, "127.0.0.1:%d", port);
  cfg->CommPort = 1;
  cfg->BaudRate = 19200;
}
