#!/usr/bin/env bash
# Runs scripts/demo.sh headless on an existing build, in a scratch directory,
# and checks its summary: the queued mail reached the service (carbon copy
# and list expanded, the Internet address kept) and the new mail, binary
# item included, reached orvik's mailbox; the SIG installed by keys got its
# topics, its forum messages (a thread among them) and its catalog (a
# group of files among them), and the shell opened on them.  Then
# `demo.sh --again` on that
# directory: the service comes back on a new port and F1 in the shell runs a
# session against it.  Usage: demo_test.sh SOURCE BUILD
set -uo pipefail
src=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
expect() {  # expect REGEX FILE: a line of FILE matches REGEX
  grep -qE -- "$1" "$2" || fail "no line matching '$1' in $(basename "$2")"
}
give_up_on_fails() {  # give_up_on_fails FILE...: shows the files and ends on a failure
  [ $fails = 0 ] && return
  cat "$@"
  exit 1
}

run_demo() {  # run_demo SECONDS DIR OUTPUT [ARGS...]: demo.sh, given at most SECONDS
  local limit=$1 dir=$2 out=$3
  shift 3
  ORVIK_DEMO_NOBUILD=1 ORVIK_DEMO_BUILD=$build ORVIK_DEMO_DIR=$dir \
    timeout "$limit" bash "$src/scripts/demo.sh" "$@" </dev/null >"$out" 2>&1
}
sessions() { grep -c '^Logged off' "$scratch/demo/session.log"; }
service_gone() {  # no test service runs on the demo's state any more
  if pgrep -f -- "--state $scratch/demo/service" >/dev/null; then fail "the service still runs"; fi
}

# --again without an earlier demo says so and creates nothing.
if run_demo 30 "$scratch/none" "$scratch/none.txt" --again; then fail "--again ran without a demo"; fi
expect "there is no demo directory at $scratch/none" "$scratch/none.txt"
[ ! -e "$scratch/none" ] || fail "--again created the directory"

# A directory that is not a demo directory is refused and left untouched.
mkdir -p "$scratch/mine"
echo keep >"$scratch/mine/notes.txt"
if run_demo 30 "$scratch/mine" "$scratch/refused.txt"; then fail "a foreign directory was taken"; fi
[ "$(cat "$scratch/mine/notes.txt")" = keep ] || fail "the foreign directory was changed"
expect "is not a demo directory" "$scratch/refused.txt"
give_up_on_fails "$scratch/none.txt" "$scratch/refused.txt"

new_demo() {  # new_demo RUN: a new demo in the same directory and its summary
  local out=$scratch/out$1.txt
  run_demo 300 "$scratch/demo" "$out"
  local rc=$?
  [ $rc = 0 ] || fail "run $1: demo.sh exited with $rc"
  # What the service delivered, lists and copies expanded.
  expect '^  Hello from the demo +to ALICE$' "$out"
  expect '^  Meeting notes +to BOB, CAROL$' "$out"
  expect '^  Weekend plans +to ALICE, CAROL$' "$out"
  expect '^  Greetings from QUORRA +to .*joe@example\.com' "$out"
  # orvik's mailbox: the queued items marked sent, the new mail imported.
  expect '^  sent +to +ALICE +Hello from the demo$' "$out"
  expect '^  sent +to +BOB +Meeting notes$' "$out"
  expect '^  sent +to +FRIENDS\.DIS +Weekend plans$' "$out"
  expect '^  sent +to +joe@example\.com +Greetings from QUORRA$' "$out"
  expect '^  received +from ALICE +Lunch on Friday$' "$out"
  expect '^  received +from CAROL +Project status$' "$out"
  expect '^  received +from BOB +The chart  \[file [^ ]+, 2054 bytes\]$' "$out"
  [ "$(grep -c '^  sent ' "$out")" = 4 ] || fail "run $1: not 4 items sent"
  [ "$(grep -c '^  received ' "$out")" = 3 ] || fail "run $1: not 3 items received"
  if grep -q '^  queued\|^  failed' "$out"; then fail "run $1: mail left behind"; fi
  # The SIG: the first session joined it and brought its topics, the second
  # its twelve messages from the first on and its three catalog entries.
  local d=$scratch/demo
  expect "^the SIG's files: 12 forum messages in PC\.FRM, 3 catalog entries in PC\.DBS$" "$out"
  expect '^General'$'\r''$' "$d/PC.TPC"
  expect '^101 10-DEC-2026 General 08:30'$'\r''$' "$d/PC.FRM"
  expect '^RE: Which modem for 9600\? \(Re: Msg 107\)'$'\r''$' "$d/PC.FRM"
  expect '^112 17-DEC-2026 Software 10:10'$'\r''$' "$d/PC.FRM"
  expect '^Name: Font Pack'$'\r''$' "$d/PC.DBS"
  expect '^3 MONO\.FNT [0-9]+'$'\r''$' "$d/PC.DBS"
  expect '^Name: Disk Tools'$'\r''$' "$d/PC.DBS"
  expect '12 NEW Messages in PC Compatibles SIG' "$d/shell-screen.txt"
  [ "$(sessions)" = 2 ] || fail "run $1: not two sessions in session.log"
  # The service ran to the end of the shell, and the closing lines say how
  # to get it back.
  expect '^stopping the test service \.\.\. ok$' "$out"
  expect "^  ORVIK_DEMO_DIR=$scratch/demo .*demo\.sh --again$" "$out"
  service_gone
  give_up_on_fails "$out"
}

new_demo 1
picture=$(sed -n 's/.*The chart  \[file \([^ ]*\), .*/\1/p' "$scratch/out1.txt")
cmp -s "$scratch/demo/$picture" "$scratch/demo/service/att/chart.gif" ||
  fail "the binary item arrived changed"

# The same directory again: the service starts on a new port, ORVIK.CFG
# follows it, and F1 in the shell runs a session (the third in session.log)
# while the service still runs.  The session takes seconds; a dial that
# finds no service redials for minutes, which the time limit cuts short.
again=$scratch/again.txt
printf '<F1>' >"$scratch/keys.txt"
ORVIK_KEYS=$scratch/keys.txt run_demo 90 "$scratch/demo" "$again" --again
rc=$?
[ $rc = 0 ] || fail "--again exited with $rc"
expect '^starting the test service \.\.\. ok, on 127\.0\.0\.1:[0-9]+$' "$again"
expect '^pointing ORVIK\.CFG at the service \.\.\. ok$' "$again"
expect '^stopping the test service \.\.\. ok$' "$again"
[ "$(sessions)" = 3 ] || fail "F1 after --again ran no session"
service_gone
give_up_on_fails "$again" "$scratch/demo/session.log"

# A new demo after that starts afresh: the same summary as the first.
new_demo 2
echo "demo.sh: all checks passed"
