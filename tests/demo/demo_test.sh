#!/usr/bin/env bash
# Runs scripts/demo.sh headless on an existing build, in a scratch directory,
# and checks its summary: the queued mail reached the service (carbon copy
# and list expanded, the Internet address kept) and the new mail, binary
# item included, reached orvik's mailbox.  Usage: demo_test.sh SOURCE BUILD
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

run_demo() {  # run_demo DIR OUTPUT
  ORVIK_DEMO_NOBUILD=1 ORVIK_DEMO_BUILD=$build ORVIK_DEMO_DIR=$1 \
    timeout 240 bash "$src/scripts/demo.sh" </dev/null >"$2" 2>&1
}

# A directory that is not a demo directory is refused and left untouched.
mkdir -p "$scratch/mine"
echo keep >"$scratch/mine/notes.txt"
if run_demo "$scratch/mine" "$scratch/refused.txt"; then fail "a foreign directory was taken"; fi
[ "$(cat "$scratch/mine/notes.txt")" = keep ] || fail "the foreign directory was changed"
expect "is not a demo directory" "$scratch/refused.txt"

# Two runs on the same directory: the second starts afresh, so its summary
# is the same as the first one's.
for run in 1 2; do
  out=$scratch/out$run.txt
  run_demo "$scratch/demo" "$out"
  rc=$?
  [ $rc = 0 ] || fail "run $run: demo.sh exited with $rc"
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
  [ "$(grep -c '^  sent ' "$out")" = 4 ] || fail "run $run: not 4 items sent"
  [ "$(grep -c '^  received ' "$out")" = 3 ] || fail "run $run: not 3 items received"
  if grep -q '^  queued\|^  failed' "$out"; then fail "run $run: mail left behind"; fi
  if [ $fails != 0 ]; then
    cat "$out"
    exit 1
  fi
done
picture=$(sed -n 's/.*The chart  \[file \([^ ]*\), .*/\1/p' "$scratch/out2.txt")
cmp -s "$scratch/demo/$picture" "$scratch/demo/service/att/chart.gif" ||
  fail "the binary item arrived changed"
# The script stopped the service it started.
if pgrep -f -- "--state $scratch/demo/service" >/dev/null; then fail "the service still runs"; fi
[ $fails = 0 ] && echo "demo.sh: all checks passed"
exit $((fails != 0))
