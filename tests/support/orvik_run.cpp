// tests/support/orvik_run.cpp
#include "tests/support/orvik_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

pid_t orvik_start(const std::vector<std::string>& args, const std::string& keys_file) {
  const char* bin = getenv("ORVIK_BIN");
  if (!bin) {
    ADD_FAILURE() << "ORVIK_BIN names the directory of the programs";
    return -1;
  }
  std::string program = std::string(bin) + "/orvik";
  std::vector<std::string> env = {"ORVIK_HEADLESS=1", "ORVIK_KEYS=" + keys_file};
  for (char** e = environ; *e; e++) {
    if (strncmp(*e, "ORVIK_HEADLESS=", 15) != 0 && strncmp(*e, "ORVIK_KEYS=", 11) != 0) env.push_back(*e);
  }
  std::vector<char*> argv = {program.data()};
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "out.txt", O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&io, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &io, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << strerror(rc);
    return -1;
  }
  return pid;
}

int orvik_finish(pid_t pid, int timeout_s) {
  if (pid <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "orvik did not end within " << timeout_s << " s";
      return -1;
    }
    usleep(1000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void orvik_kill_after(pid_t pid, long microseconds) {
  if (pid <= 0) return;
  usleep(useconds_t(microseconds));
  kill(pid, SIGKILL);   // harmless when it has ended: it is not reaped yet
  waitpid(pid, nullptr, 0);
}

int orvik_kill_runs(int fallback) {
  const char* v = getenv("ORVIK_KILL_RUNS");
  int n = v ? atoi(v) : 0;
  return n > 0 ? n : fallback;
}
