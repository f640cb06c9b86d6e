#!/usr/bin/env bash
# Sets up and builds orvik (optimised, into build/), then runs a demo: the
# bundled test service starts with a seeded user, new mail and a SIG, a
# fresh orvik directory gets settings for it, some queued mail and the SIG,
# automated sessions send and fetch the mail and bring the SIG's topics,
# forum messages and database catalog (the online window shows in this
# terminal), and the shell opens on what they brought in.  The service runs
# while the shell is open and stops when the shell ends.
#
#   scripts/demo.sh [ARGS...]          a new demo; ARGS go to the shell run
#                                      (build/bin/orvik ARGS)
#   scripts/demo.sh --again [ARGS...]  the shell on the existing demo
#                                      directory, the service started again
#                                      on its state, so F1 runs a session
#
# Each step shows as one line; the build's and the steps' own output go to
# build/demo.log.  Without a terminal the runs are headless: the shell takes
# its keys from ORVIK_KEYS when that is set and quits when they run out, and
# a summary of what was sent and received is printed.
#
#   ORVIK_DEMO_DIR        the demo's orvik directory (default ./demo); a new
#                         demo empties it first, so it must be new, empty or
#                         an earlier demo directory
#   ORVIK_DEMO_NOBUILD=1  skip the cmake steps and use an existing build
#   ORVIK_DEMO_BUILD      that build directory (default ./build)
#   ORVIK_JOBS            build jobs (default one per CPU)
set -euo pipefail
start=$PWD
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/steps.sh

again=0
if [ "${1:-}" = --again ]; then
  again=1
  shift
fi

absolute() { case $1 in /*) echo "$1" ;; *) echo "$start/$1" ;; esac; }
shown() { case $1 in "$start"/*) echo "${1#"$start"/}" ;; *) echo "$1" ;; esac; }
build=$(absolute "${ORVIK_DEMO_BUILD:-$top/build}")
demo=$(absolute "${ORVIK_DEMO_DIR:-$top/demo}")
orvik=$build/bin/orvik
seed=$build/bin/demo_seed
marker=.orvik-demo
state=$demo/service
log=$build/demo.log

# How the user runs this script again on the same directory and build.
again_command=
[ -n "${ORVIK_DEMO_DIR:-}" ] && again_command+="ORVIK_DEMO_DIR=$(printf %q "$demo") "
[ -n "${ORVIK_DEMO_BUILD:-}" ] && again_command+="ORVIK_DEMO_BUILD=$(printf %q "$build") "
again_command+="$0 --again"

# The directory first, before anything is built.  --again needs an earlier
# demo; a new demo leaves a directory that holds anything else alone.
if [ $again = 1 ]; then
  if [ ! -e "$demo/$marker" ] || [ ! -d "$state" ]; then
    echo "demo.sh: there is no demo directory at $demo to open again." >&2
    echo "demo.sh: run the demo first: ${again_command% --again}" >&2
    exit 1
  fi
elif [ -d "$demo" ] && [ -n "$(ls -A "$demo")" ] && [ ! -e "$demo/$marker" ]; then
  echo "demo.sh: $demo is not empty and is not a demo directory; it is left as it is." >&2
  echo "demo.sh: remove it or point ORVIK_DEMO_DIR at another place." >&2
  exit 1
fi

mkdir -p "$build"
: >"$log"
steps_packages
if [ "${ORVIK_DEMO_NOBUILD:-0}" != 1 ]; then
  step "$log" "configuring $(shown "$build") (Release)" \
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVIK_SANITIZE=OFF
  step "$log" "building the programs into $(shown "$build")/bin" \
    cmake --build "$build" -j"$(steps_jobs)" --target programs
fi
for prog in "$orvik" "$seed"; do
  if [ ! -x "$prog" ]; then
    echo "demo.sh: $prog is missing (build it, or leave ORVIK_DEMO_NOBUILD unset)" >&2
    exit 1
  fi
done

# The service's state: the user, three friends, a distribution list in the
# user's workspace, new mail, one item of it binary, and the SIG of
# scripts/demo_sig.json (its forum, open to these four, and its database).
# The demo's mail is addressed to these names.
user=JSMITH
password=Demo4Me
realname="John Smith"
prepare_demo() {
  mkdir -p "$demo" || return 1
  find "$demo" -mindepth 1 -maxdepth 1 -exec rm -rf {} + || return 1
  touch "$demo/$marker" || return 1
  python3 - "$state" "$user" "$password" "$realname" "$top/scripts/demo_sig.json" <<'EOF'
import json, os, sys

state, user, password, name, sig = sys.argv[1:]
for sub in ("mail", "att", "sigs", "files", os.path.join("ws", user)):
    os.makedirs(os.path.join(state, sub), exist_ok=True)

def write(path, data):
    with open(os.path.join(state, path), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())

write("config.json", "{}\n")
write("users.json", json.dumps({
    user: {"password": password, "name": name},
    "ALICE": {"password": "alice", "name": "Alice Archer"},
    "BOB": {"password": "bob", "name": "Bob Baker"},
    "CAROL": {"password": "carol", "name": "Carol Cooper"},
}, indent=1))
write(os.path.join("ws", user, "FRIENDS.DIS"), "ALICE, CAROL\r\n")
# A small picture-like file holding every byte value.
write(os.path.join("att", "chart.gif"), b"GIF89a" + bytes(range(256)) * 8)
write(os.path.join("mail", user + ".json"), json.dumps([
    {"from": "ALICE", "subj": "Lunch on Friday", "date": "14-DEC-2026 09:05",
     "text": "Hi John,\n\nlunch on Friday at noon, the usual place?\n\nAlice\n"},
    {"from": "CAROL", "cc": "BOB", "subj": "Project status", "date": "15-DEC-2026 16:40",
     "text": "John,\n\nthe first part is done; the rest follows next week.\n\nCarol\n"},
    {"from": "BOB", "subj": "The chart", "date": "16-DEC-2026 11:20",
     "binary_file": "att/chart.gif", "binary_name": "CHART.GIF"},
], indent=1))
# The SIG, and a small file behind each of its database entries.
with open(sig, encoding="utf-8") as f:
    forum = json.load(f)
write(os.path.join("sigs", "PC.json"), json.dumps(forum, indent=1))
for entry in forum["entries"]:
    for part in entry.get("members") or [entry]:
        write(part["data_file"], ("%s, a file of the demo.\r\n" % part["file"]) * 40)
EOF
}

# The service runs in a session of its own, so that Ctrl-C in this terminal
# (Ctrl-Break to orvik) does not stop it.  A watcher stops it should this
# script be killed before it can do so itself.
sim_pid=
watch_pid=
port=
start_service() {
  setsid python3 "$top/sim/quorra_sim.py" --port 0 --state "$state" --idle 0 \
    >"$state/console.txt" 2>&1 </dev/null &
  sim_pid=$!
  (while kill -0 $$ 2>/dev/null; do sleep 2; done; kill -TERM "$sim_pid") >/dev/null 2>&1 </dev/null &
  watch_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$state/console.txt")
    [ -n "$port" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "the test service did not start:"
    cat "$state/console.txt"
    return 1
  fi
  step_note="on 127.0.0.1:$port"
}

# Fails when the service had stopped before it was asked to.
stop_service() {
  if [ -n "$watch_pid" ]; then
    kill "$watch_pid" 2>/dev/null || true
    wait "$watch_pid" 2>/dev/null || true
    watch_pid=
  fi
  [ -n "$sim_pid" ] || return 0
  local pid=$sim_pid
  sim_pid=
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the test service had stopped by itself; its last lines:"
    tail -n 10 "$state/console.txt"
    return 1
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap 'stop_service >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# by_keys NAME: orvik run headless on the keys of scripts/demo_NAME.keys,
# its output in NAME-output.txt.
by_keys() {
  env -u ORVIK_DUMP -u ORVIK_PHONEBOOK ORVIK_HEADLESS=1 ORVIK_KEYS="$top/scripts/demo_$1.keys" \
    "$orvik" >"$1-output.txt" 2>&1
}

# The demo's outgoing mail is written by orvik itself: its composer, driven
# by the keys of scripts/demo_mail.keys (a mail, one with a carbon copy, a
# distribution list and a mail to it, an Internet mail).  Then the SIG is
# installed from the Utilities menu (scripts/demo_sig.keys).
seed_demo() {
  "$seed" settings "$port" "$user" "$password" "$realname" && by_keys mail && by_keys sig
}

[ $again = 1 ] || step "$log" "preparing the demo directory $(shown "$demo")" prepare_demo
step "$log" "starting the test service" start_service
cd "$demo"
if [ $again = 1 ]; then
  step "$log" "pointing ORVIK.CFG at the service" "$seed" settings "$port"
else
  step "$log" "writing ORVIK.CFG, the demo's mail in orvik's composer, the SIG" seed_demo
fi

# COM1 is the built-in modem emulator, which dials 127.0.0.1:PORT directly.
export ORVIK_COM1=modem
shell_keys=${ORVIK_KEYS:+$(absolute "$ORVIK_KEYS")}
unset ORVIK_PHONEBOOK ORVIK_KEYS ORVIK_DUMP
interactive=0
if [ -t 0 ] && [ -t 1 ] && [ "${ORVIK_HEADLESS:-}" != 1 ]; then interactive=1; fi
[ $interactive = 1 ] || export ORVIK_HEADLESS=1

# run_orvik TEXT OUTPUT ARGS...: one run of orvik as a step.  On a terminal
# it takes the screen, and Ctrl-C is its Ctrl-Break rather than the end of
# this script; headless, its output goes to OUTPUT.
run_orvik() {
  local text=$1 output=$2 status=0
  shift 2
  if [ $interactive = 0 ]; then
    : >"$output"
    step "$output" "$text" "$orvik" "$@"
    return
  fi
  printf '%s ... ' "$text"
  trap ':' INT
  "$orvik" "$@" || status=$?
  trap 'exit 130' INT
  # The screen is given back with the cursor at the start of the line.
  if [ $status = 0 ]; then printf '\r%s ... ok\n' "$text"; else printf '\r%s ... failed (code %s)\n' "$text" $status; fi
  return $status
}

# A new SIG's topics come from the service: the first session sends and
# fetches the mail and brings the SIG's topic list.  With the topics known,
# the SIG menu chooses the catalog update and a read from the forum's first
# message (scripts/demo_read.keys), and the second session brings the
# messages and the catalog.
session() {  # session OUTPUT WHAT
  if [ $interactive = 1 ]; then
    run_orvik "running the session in the online window: $2" - exit
  else
    run_orvik "running the session, headless: $2" "$1" exit
  fi
}
rc=0
if [ $again = 0 ]; then
  session session-output.txt "the mail, the SIG's topics" || rc=$?
  [ $rc != 0 ] || step "$log" "choosing the SIG's messages and catalog in its menu" by_keys read || rc=$?
  [ $rc != 0 ] || session sig-session-output.txt "the SIG's messages and catalog" || rc=$?
fi
if [ $interactive = 1 ]; then
  run_orvik "running the shell" - "$@" || rc=$?
else
  export ORVIK_DUMP=$demo/shell-screen.txt
  [ -z "$shell_keys" ] || export ORVIK_KEYS=$shell_keys
  run_orvik "running the shell, headless" shell-output.txt "$@" || rc=$?
fi
step "$log" "stopping the test service" stop_service || rc=$?

echo
echo "== orvik demo in $demo"
echo "sent, as the service delivered it:"
python3 - "$state/deliveries.jsonl" <<'EOF'
import json, sys

try:
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
except FileNotFoundError:
    lines = []
for line in filter(None, lines):
    d = json.loads(line)
    print("  %-24s to %s" % (d["subj"], ", ".join(d["recipients"])))
if not lines:
    print("  nothing")
EOF
echo "orvik's mailbox (EMAIL.DAT):"
"$seed" mailbox || rc=1
sig_file_count() {  # sig_file_count FILE: the items of a forum file or catalog, each ended by a "-*-" line
  if [ -f "$1" ]; then grep -c -- $'^-\\*-\r$' "$1" || true; else echo none; fi
}
echo "the SIG's files: $(sig_file_count PC.FRM) forum messages in PC.FRM, $(sig_file_count PC.DBS) catalog entries in PC.DBS"
if [ $interactive = 0 ] && [ -f shell-screen.txt ]; then
  greeting=$(grep -o 'You have [0-9]* new MAIL messages*' shell-screen.txt | head -n 1 || true)
  if [ -n "$greeting" ]; then echo "the shell opened with: $greeting"; fi
fi
echo
echo "The test service has stopped.  To open this demo's shell again with the"
echo "service running (F1 then runs a session), run:"
echo "  $again_command"
if [ $rc != 0 ]; then
  echo "demo.sh: something failed (code $rc); see above and $log" >&2
fi
exit "$rc"
