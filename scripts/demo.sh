#!/usr/bin/env bash
# Sets up and builds orvik, then runs a demo: the bundled test service starts
# with a seeded user and new mail, a fresh orvik directory gets settings for
# it and some queued mail, one automated session sends and fetches the mail
# (the online window shows in this terminal), and the shell opens on what it
# brought in.  The service stops when the shell ends.
#
# Without a terminal both runs are headless (the shell quits when its keys
# run out) and a summary of what was sent and received is printed.
#
#   ORVIK_DEMO_DIR        the demo's orvik directory (default ./demo); it is
#                         emptied first, so it must be new, empty or an
#                         earlier demo directory
#   ORVIK_DEMO_NOBUILD=1  skip the cmake steps and use an existing build
#   ORVIK_DEMO_BUILD      that build directory (default ./build)
#
# Arguments go to the shell run (build/bin/orvik ARGS).
set -euo pipefail
start=$PWD
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

absolute() { case $1 in /*) echo "$1" ;; *) echo "$start/$1" ;; esac; }

scripts/deps.sh
build=$(absolute "${ORVIK_DEMO_BUILD:-$top/build}")
if [ "${ORVIK_DEMO_NOBUILD:-0}" != 1 ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B "$build" -DORVIK_SANITIZE=ON >/dev/null
  cmake --build "$build" -j"$jobs" --target orvik demo_seed
fi
orvik=$build/bin/orvik
seed=$build/bin/demo_seed
for prog in "$orvik" "$seed"; do
  if [ ! -x "$prog" ]; then
    echo "demo.sh: $prog is missing (build it, or leave ORVIK_DEMO_NOBUILD unset)" >&2
    exit 1
  fi
done

# A fresh orvik directory.  A directory that holds anything but an earlier
# demo is left alone.
demo=$(absolute "${ORVIK_DEMO_DIR:-$top/demo}")
marker=.orvik-demo
if [ -d "$demo" ] && [ -n "$(ls -A "$demo")" ] && [ ! -e "$demo/$marker" ]; then
  echo "demo.sh: $demo is not empty and is not a demo directory; it is left as it is." >&2
  echo "demo.sh: remove it or point ORVIK_DEMO_DIR at another place." >&2
  exit 1
fi
mkdir -p "$demo"
find "$demo" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
touch "$demo/$marker"

# The service's state: the user, three friends, a distribution list in the
# user's workspace and new mail, one item of it binary.  demo_seed's queued
# mail is addressed to these names.
user=JSMITH
password=Demo4Me
realname="John Smith"
state=$demo/service
python3 - "$state" "$user" "$password" "$realname" <<'EOF'
import json, os, sys

state, user, password, name = sys.argv[1:]
for sub in ("mail", "att", os.path.join("ws", user)):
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
EOF

sim_pid=
stop_service() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The service stops by itself after 10 minutes without a connection, should
# this script be killed before it can stop it.
python3 "$top/sim/quorra_sim.py" --port 0 --state "$state" --idle 600 >"$state/console.txt" 2>&1 &
sim_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$state/console.txt")
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "demo.sh: the test service did not start:" >&2
  cat "$state/console.txt" >&2
  exit 1
fi

cd "$demo"
"$seed" settings "$port" "$user" "$password" "$realname"
"$seed" mail

# COM1 is the built-in modem emulator, which dials 127.0.0.1:PORT directly.
export ORVIK_COM1=modem
unset ORVIK_PHONEBOOK ORVIK_KEYS ORVIK_DUMP
interactive=0
if [ -t 0 ] && [ -t 1 ] && [ "${ORVIK_HEADLESS:-}" != 1 ]; then interactive=1; fi

rc=0
if [ $interactive = 1 ]; then
  "$orvik" exit || rc=$?
  "$orvik" "$@" || rc=$?
else
  export ORVIK_HEADLESS=1
  echo "demo.sh: no terminal; the session and the shell run headless"
  "$orvik" exit >session-output.txt 2>&1 || rc=$?
  ORVIK_DUMP=$demo/shell-screen.txt "$orvik" "$@" >shell-output.txt 2>&1 || rc=$?
fi
stop_service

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
if [ -f shell-screen.txt ]; then
  greeting=$(grep -o 'You have [0-9]* new MAIL messages*' shell-screen.txt | head -n 1 || true)
  if [ -n "$greeting" ]; then echo "the shell opened with: $greeting"; fi
fi
if [ $rc != 0 ]; then
  echo "demo.sh: orvik ended with code $rc" >&2
  for f in session-output.txt shell-output.txt; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  exit "$rc"
fi
echo "Run $orvik in $demo to read the mail again."
