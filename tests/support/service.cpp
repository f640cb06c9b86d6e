// tests/support/service.cpp
#include "tests/support/service.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

int Service::start(const std::string& state, const std::string& route) {
  std::string script = ORVIK_SIM_SCRIPT;
  int out[2];
  if (pipe(out) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {"python3", script.c_str(), "--port", "0", "--state", state.c_str(),
                        "--idle", "120", "--route", route.c_str(), nullptr};
  int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = 0;
    return 1;
  }
  FILE* f = fdopen(out[0], "r");
  char line[128] = "";
  if (!fgets(line, sizeof line, f) || sscanf(line, "listening on 127.0.0.1:%d", &port_) != 1) port_ = 0;
  fclose(f);
  return port_ > 0 ? 0 : 1;
}

void Service::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}
