// core/app.cpp
#include "core/app.h"

App app;

void app_reset() { app = App{}; }
