// platform/dos_exec.cpp -- the environment, outside programs, the command
// processor and the printer.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/dos.h"

namespace {

bool find_command(const char* cmd, char* out);

// $COMSPEC when it names a program that runs here (a DOS path such as
// C:\COMMAND.COM does not), else $SHELL, else /bin/sh.
const char* command_processor() {
  static char found[kDosPath];
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* shell = dos_getenv(var);
    if (shell && find_command(shell, found)) return found;
  }
  return "/bin/sh";
}

// Waits for a child; its exit status, or -1.
int wait_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool runnable(const char* path) { return access(path, X_OK) == 0 && !dos_is_directory(path); }

// `name` in one of the PATH directories.
bool on_path(const char* name, char* out) {
  const char* path = dos_getenv("PATH");
  if (!path) return false;
  for (const char* p = path;;) {
    const char* colon = strchr(p, ':');
    size_t len = colon ? size_t(colon - p) : strlen(p);
    snprintf(out, kDosPath, "%.*s/%s", int(len), len ? p : ".", name);
    if (runnable(out)) return true;
    if (!colon) return false;
    p = colon + 1;
  }
}

// A command as the shell finds it: a path as given, or a name on PATH.
bool find_command(const char* cmd, char* out) {
  if (!strchr(cmd, '/')) return on_path(cmd, out);
  snprintf(out, kDosPath, "%s", cmd);
  return runnable(out);
}

const char* print_command() {
  const char* cmd = dos_getenv("ORVIK_PRINT");
  return cmd ? cmd : "lpr";
}

}  // namespace

const char* dos_getenv(const char* name) {
  const char* v = getenv(name);
  return v && *v ? v : nullptr;
}

int dos_find_program(const char* name, const char* override, char* out) {
  const char* chosen = override ? dos_getenv(override) : nullptr;
  if (!chosen) chosen = name;
  if (!strchr(chosen, '/')) {
    char local[kDosPath];
    dos_resolve(chosen, local);
    if (dos_exists(local) && runnable(local)) {
      snprintf(out, kDosPath, "./%.*s", kDosPath - 3, local);
      return 0;
    }
  }
  return find_command(chosen, out) ? 0 : 1;
}

int dos_run(const char* command) {
  const char* shell = command_processor();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (command && *command) {
      execl(shell, shell, "-c", command, static_cast<char*>(nullptr));
    } else {
      execl(shell, shell, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return wait_child(pid);
}

int dos_exec(const char* path, char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execvp(path, argv);
    _exit(127);
  }
  int status = wait_child(pid);
  return status == 127 ? -1 : status;
}

int dos_run_shell() {
  char dir[4096];
  bool saved = getcwd(dir, sizeof dir) != nullptr;
  int status = dos_run(nullptr);
  if (saved && chdir(dir) != 0) status = -1;
  return status;
}

int dos_printer_ready() {
  char found[kDosPath];
  return find_command(print_command(), found) ? 1 : 0;
}

int dos_print_file(const char* path) {
  char real[kDosPath];
  dos_resolve(path, real);
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const char* cmd = print_command();
    execlp(cmd, cmd, real, static_cast<char*>(nullptr));
    _exit(127);
  }
  return wait_child(pid) == 0 ? 0 : 1;
}
