#!/usr/bin/env bash
# The noisy-line transfers of the robust tests over many seeds, against
# lrzsz: ZMODEM both ways and YMODEM both ways, with lrzsz's own YMODEM
# (sb -k -> rb) on the same seeds as the anchor that our YMODEM's times are
# measured against.  Long: not part of the ordinary test run.
#
#   scripts/noise.sh [-a] [-s FIRST] [-n SEEDS] [-k KB] [-y KB] [-j JOBS] [-f FACTOR] [CASE ...]
#
# -a: the program built with the sanitizers, as the test tree has it
# (slower, so the two ends meet the noise at other moments); -s/-n: seeds
# FIRST .. FIRST+SEEDS-1 (default 1 and 200); -k: the ZMODEM file's size
# (default 5120 KB); -y: the YMODEM file's (default 64 KB: each lost byte
# costs YMODEM a time-out of seconds, so 5 MB take minutes a seed); -j:
# seeds run side by side (default 2); -f: a YMODEM transfer of ours may
# take at most FACTOR times the anchor's time on the
# same seed (default 3), plus 5 seconds.  CASE names cases of the test
# (default zmodem_send zmodem_receive ymodem_lrzsz ymodem_send ymodem_receive).
#
# Builds a Release tree in build-noise/ (with -a: build-noise-asan/).  Each
# seed's report goes to runs/SEED.log there; a failed case keeps both sides'
# logs and the last bytes the relay gave each (relay_to_a.bin, relay_to_b.bin)
# in failed/CASE-SEED/ (ORVIK_SEED=SEED replays it).  Ends with one
# line per case (passed, failed, mean and longest time) and fails when any
# case failed or a YMODEM time went over its limit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/steps.sh

sanitize=
first=1
seeds=200
kb=5120
ykb=64
jobs=2
factor=3
while getopts "as:n:k:y:j:f:" opt; do
  case $opt in
    a) sanitize=1 ;;
    s) first=$OPTARG ;;
    n) seeds=$OPTARG ;;
    k) kb=$OPTARG ;;
    y) ykb=$OPTARG ;;
    j) jobs=$OPTARG ;;
    f) factor=$OPTARG ;;
    *) echo "usage: scripts/noise.sh [-a] [-s FIRST] [-n SEEDS] [-k KB] [-y KB] [-j JOBS] [-f FACTOR] [CASE ...]" >&2
       exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(zmodem_send zmodem_receive ymodem_lrzsz ymodem_send ymodem_receive)

build=$top/build-noise${sanitize:+-asan}
log=$build/noise-build.log
mkdir -p "$build"
: >"$log"
if [ -n "$sanitize" ]; then
  step "$log" "configuring ${build#$top/}/ (sanitizers)" cmake -S . -B "$build" -DORVIK_SANITIZE=ON
else
  step "$log" "configuring ${build#$top/}/ (Release)" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
step "$log" "building xfer and the transfer tests" \
  cmake --build "$build" -j"$(steps_jobs)" --target xfer test_transfer_robust
rm -rf "$build/runs" "$build/failed"
mkdir -p "$build/runs" "$build/failed"

# One seed: each case in a run of the test of its own, in a scratch folder
# that is kept only when the case failed.
run_seed() {
  local seed=$1 c scratch size
  for c in $noise_cases; do
    size=$kb
    case $c in ymodem*) size=$ykb ;; esac
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvik-noise.XXXXXX")
    if ! (cd "$build/tests" &&
      TMPDIR=$scratch ORVIK_KEEP_SCRATCH=1 ORVIK_BIN=$build/bin ORVIK_SEED=$seed ORVIK_NOISY_KB=$size \
        ./test_transfer_robust --gtest_filter="Relay/NoisyLine.FileArrivesIntact/$c" \
        >>"$build/runs/$seed.log" 2>&1); then
      mkdir -p "$build/failed/$c-$seed"
      cp "$scratch"/orvik-test-*/side_*.log "$scratch"/orvik-test-*/relay_*.bin "$build/failed/$c-$seed/" 2>/dev/null || true
    fi
    rm -rf "$scratch"
  done
}
export -f run_seed
noise_cases="${cases[*]}"
export build kb ykb noise_cases

echo "running seeds $first to $((first + seeds - 1)), ZMODEM $kb KB, YMODEM $ykb KB, $jobs at a time"
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c 'run_seed {}'

# "[ relay ] NAME: ORVIK_SEED=N, ... S s" lines and the verdicts, per case.
status=0
times=$build/times.txt
cat "$build"/runs/*.log | sed -n 's/^\[ relay \] \([a-z_]*\): ORVIK_SEED=\([0-9]*\),.* \([0-9.]*\) s$/\1 \2 \3/p' \
  >"$times"
for c in "${cases[@]}"; do
  passed=$(cat "$build"/runs/*.log | grep -c "^\[       OK \] Relay/NoisyLine.FileArrivesIntact/$c " || true)
  failed=$(find "$build/failed" -mindepth 1 -maxdepth 1 -name "$c-*" | wc -l)
  [ "$failed" = 0 ] || status=1
  awk -v c="$c" -v p="$passed" -v f="$failed" '$1 == c { n++; s += $3; if ($3 > m) m = $3 }
    END { printf "%s: %d passed, %d failed; %.1f s mean, %.1f s longest\n", c, p, f, n ? s / n : 0, m }' \
    "$times"
done
# Our YMODEM against the anchor on the same seed.
if printf '%s\n' "${cases[@]}" | grep -qx ymodem_lrzsz; then
  over=$(awk -v f="$factor" '$1 == "ymodem_lrzsz" { anchor[$2] = $3 }
    $1 == "ymodem_send" || $1 == "ymodem_receive" { t[$1 " " $2] = $3 }
    END { for (k in t) { split(k, a, " ");
            if (a[2] in anchor && t[k] > f * anchor[a[2]] + 5)
              printf "  %s seed %s: %.1f s, the anchor %.1f s\n", a[1], a[2], t[k], anchor[a[2]] } }' "$times")
  if [ -n "$over" ]; then
    echo "YMODEM over ${factor}x the anchor (+5 s):"
    printf '%s\n' "$over"
    status=1
  else
    echo "YMODEM within ${factor}x the anchor (+5 s) on every seed"
  fi
fi
[ $status = 0 ] || echo "logs of the failures: $build/failed/"
exit $status
