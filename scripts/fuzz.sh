#!/usr/bin/env bash
# Builds every fuzz target with clang into build-fuzz/ (the whole program
# instrumented for libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one in turn.
#
#   scripts/fuzz.sh [-t SECONDS | -n RUNS] [-j JOBS] [-m MAXLEN] [TARGET ...]
#
# -t: each target runs this long (default 60); -n: each target runs this
# many inputs instead, shared among its jobs; -j: parallel fuzzing jobs per
# target (default 1), whose logs end up one after another in the target's;
# -m: the longest input tried (default: libFuzzer's choice from the seeds).
# The seeds in the tree are read, never written: new inputs go to
# build-fuzz/corpus/TARGET, crashes to build-fuzz/crashes/TARGET.  The
# ordinary build replays every seed corpus as a test (TARGET_corpus); to
# keep an input that found something, copy it into the target's seed
# folder.  Prints one line per target: runs, coverage, features.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/steps.sh

seconds=60
runs=
jobs=1
maxlen=
while getopts "t:n:j:m:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    m) maxlen=$OPTARG ;;
    *) echo "usage: scripts/fuzz.sh [-t SECONDS | -n RUNS] [-j JOBS] [-m MAXLEN] [TARGET ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian: clang)" >&2
  exit 1
fi
build=$top/build-fuzz
log=$build/fuzz-build.log
mkdir -p "$build"
: >"$log"
step "$log" "configuring build-fuzz/ (clang, libFuzzer)" \
  env CC=clang CXX=clang++ cmake -S . -B "$build" -DORVIK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "$log" "building the fuzz targets" cmake --build "$build" -j"$(steps_jobs)" --target fuzz_targets

# The targets write their files in a scratch folder: in memory when it can be.
scratch=$(mktemp -d "$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)/orvik-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
while read -r name corpus; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  work=$build/corpus/$name
  crashes=$build/crashes/$name
  mkdir -p "$work" "$crashes"
  limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs="$(((runs + jobs - 1) / jobs))")
  [ -n "$maxlen" ] && limit+=(-max_len="$maxlen")
  out=$build/$name.log
  # Jobs write fuzz-N.log where they start (the fuzzer copies each into
  # the target's log when the job ends): not in the tree.  Absolute paths:
  # the targets work in a scratch directory of their own.
  logs=$build/logs/$name
  mkdir -p "$logs"
  if (cd "$logs" && TMPDIR=$scratch "$build/fuzz/$name" "${limit[@]}" -jobs="$jobs" -workers="$jobs" \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$corpus") >"$out" 2>&1; then
    result=ok
  else
    result="FAILED (see $out and $crashes)"
    status=1
  fi
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | awk '{n += $1} END {print n + 0}')
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out" | awk '{n += $1} END {print n + 0}')
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$out" | sort -t' ' -k2 -n | tail -1 || true)
  echo "$name: $result; $executed runs ($speed a second), ${cov:-no coverage line}"
done <"$build/fuzz/targets.txt"
exit $status
