#!/usr/bin/env bash
# orvik in a real terminal: tmux at 80x25, keys sent as a user types them,
# the pane read back.  Checks what only a real terminal shows:
#   - a failed settings save at Quit ends with its message on the restored
#     terminal (standard error), the file's name and the reason, code 1;
#   - Ctrl-C at the menus ends nothing and loses nothing: a changed switch is
#     still saved by Quit;
#   - the DOS shell of a session's online options prints its hint on the
#     terminal, and EXIT comes back to the session;
#   - the DOS shell of the Utilities pull-down runs on the restored terminal
#     and EXIT comes back to the same screen.
# Usage: terminal_test.sh SOURCE BUILD
set -uo pipefail
src=$1
bin=$2/bin
scratch=$(mktemp -d)
sock=
runs=0
sim_pid=
cleanup() {
  [ -n "$sock" ] && tmux -L "$sock" kill-server 2>/dev/null
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

if ! command -v tmux >/dev/null; then echo "tmux is not installed"; exit 1; fi

pane() { tmux -L "$sock" capture-pane -p -t t; }
keys() { tmux -L "$sock" send-keys -t t "$@"; }
# Waits (at most 60 s) until the pane shows the text.
wait_for() {
  for _ in $(seq 600); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
  pane
  return 1
}
# Starts orvik in DIR inside a fresh 80x25 tmux pane; the pane then shows
# the exit code and waits.  The pane's shell outlives a Ctrl-C, as a
# user's interactive shell does.
start() {
  [ -n "$sock" ] && tmux -L "$sock" kill-server 2>/dev/null
  runs=$((runs + 1))
  sock=orvik-test-$$-$runs    # a server of its own: a dying one is never reused
  tmux -L "$sock" new-session -d -s t -x 80 -y 25 \
    "trap : INT; cd '$1' && env -u COMSPEC SHELL=/bin/sh TERM=xterm ORVIK_COM1=modem '$bin/orvik'; echo \"[orvik ended: \$?]\"; sleep 600"
}

# --- a save that fails at Quit ----------------------------------------------
dir=$scratch/save
mkdir -p "$dir" && cd "$dir" && "$bin/demo_seed" settings 1 JSMITH secret "John Smith" >/dev/null
cd "$scratch"
mkdir "$dir/ORVIK.CFG.new"     # the temporary file's name is taken: the save fails
start "$dir"
wait_for "ORVIK version 2.01"
keys c Down Down Down Down Down Down Enter Escape   # Email Master Switch changes
wait_for "Session Options & Controls"   # the bar again (an Escape and a quick q read as Alt-Q)
keys q
wait_for "[orvik ended: 1]" &&
  for text in "There is a problem opening ORVIK.CFG!" "ORVIK.CFG.new: Is a directory"; do
    pane | grep -qF -- "$text" || { fail "no '$text' after the failed save"; pane; }
  done

# --- Ctrl-C at the menus --------------------------------------------------------
rmdir "$dir/ORVIK.CFG.new"
before=$(od -An -tx1 -j1102 -N2 "$dir/ORVIK.CFG")
start "$dir"
wait_for "ORVIK version 2.01"
keys c Down Down Down Down Down Down Enter
keys C-c
wait_for "Ctrl-C: use Quit (Q or"   # the pull-down covers the rest
keys Escape
wait_for "Session Options & Controls"
keys q
wait_for "[orvik ended: 0]"
after=$(od -An -tx1 -j1102 -N2 "$dir/ORVIK.CFG")
[ "$before" != "$after" ] || fail "the switch changed before Ctrl-C was not saved"

# --- the DOS shell of the online options ------------------------------------------
state=$scratch/state
mkdir -p "$state"
printf '{"JSMITH": {"password": "secret", "name": "John Smith"}}' >"$state/users.json"
printf '{"greet_quiet": 0.3}' >"$state/config.json"
python3 "$src/sim/quorra_sim.py" --port 0 --state "$state" --idle 120 >"$scratch/sim.txt" 2>&1 &
sim_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$scratch/sim.txt")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { fail "the test service did not start"; cat "$scratch/sim.txt"; exit 1; }
dir=$scratch/online
mkdir -p "$dir" && cd "$dir" && "$bin/demo_seed" settings "$port" JSMITH secret "John Smith" >/dev/null
cd "$scratch"
start "$dir"
wait_for "ORVIK version 2.01"
keys F2
wait_for "MAIN>"
keys Escape
wait_for "Selection:"
keys 3
wait_for "/// Type EXIT to Resume with your Online Session ///"
keys "echo in-the-shell" Enter
wait_for "in-the-shell"
keys "exit" Enter
wait_for "/// Back online! //"
keys Escape
wait_for "Selection:"
keys 4
wait_for "ORVIK version 2.01"
wait_for "Basic Session Defaults"
keys q
wait_for "[orvik ended: 0]"

# --- the DOS shell of the Utilities pull-down ----------------------------------
# The user's shell runs on the restored terminal; EXIT brings back the very
# screen that was there (the clock aside).
dir=$scratch/dos
mkdir -p "$dir" && cd "$dir" && "$bin/demo_seed" settings 1 JSMITH secret "John Smith" >/dev/null
cd "$scratch"
start "$dir"
wait_for "ORVIK version 2.01"
keys u
wait_for "Temporary exit to DOS"
no_clock() { pane | sed 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/'; }
before=$(no_clock)
keys Enter
wait_for "***  Type EXIT to resume ***"
pane | grep -qF "Settings  Communications" && fail "the menus still show in the DOS shell"
keys "echo in-the-dos-shell" Enter
wait_for "in-the-dos-shell"
keys "exit" Enter
wait_for "Temporary exit to DOS"
sleep 0.3
after=$(no_clock)
[ "$before" = "$after" ] || { fail "the screen after the DOS shell differs"; diff <(echo "$before") <(echo "$after"); }
keys Escape
wait_for "DOS Shell, Modem Window, Session Viewer"
keys q
wait_for "[orvik ended: 0]"

[ $fails = 0 ] && echo "terminal_test: all checks passed"
exit $((fails != 0))
