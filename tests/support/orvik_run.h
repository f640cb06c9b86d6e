// tests/support/orvik_run.h -- the orvik program started headless in the
// current directory, and stopped: at its own end, or by a kill.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starts $ORVIK_BIN/orvik with ORVIK_HEADLESS=1 and the keys file given;
// its output goes to out.txt.  -1 when it cannot be started.
pid_t orvik_start(const std::vector<std::string>& args, const std::string& keys_file);
int orvik_finish(pid_t pid, int timeout_s);        // its exit code; -1 killed at the time-out
void orvik_kill_after(pid_t pid, long microseconds);  // SIGKILL then, unless it ended before

// How many times a kill loop runs: `fallback` (kept small for CI), or
// ORVIK_KILL_RUNS for the full count.
int orvik_kill_runs(int fallback);
