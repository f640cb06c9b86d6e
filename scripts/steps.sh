# scripts/steps.sh -- sourced by demo.sh and test.sh: each step shows as one
# line ("configuring ... ok") and writes its own output to a log, whose last
# lines show only when the step fails.
#
#   steps_jobs                  build jobs: ORVIK_JOBS, else one per CPU
#   steps_packages              deps.sh as a step; its message when it has one
#   step LOG TEXT COMMAND...    runs COMMAND with its output added to LOG;
#                               returns COMMAND's failure.  COMMAND may set
#                               step_note to add a word to the "ok".
steps_home=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

steps_jobs() { echo "${ORVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

steps_packages() {
  printf 'checking packages ... '
  local out status=0
  out=$("$steps_home/deps.sh" 2>&1) || status=$?
  if [ $status = 0 ]; then
    echo "ok${out:+ ($out)}"
    return 0
  fi
  echo failed
  printf '%s\n' "$out"
  return 1
}

step() {
  local log=$1 text=$2 status=0
  shift 2
  step_note=
  printf '%s ... ' "$text"
  printf '== %s\n' "$text" >>"$log"
  "$@" >>"$log" 2>&1 || status=$?
  if [ $status = 0 ]; then
    echo "ok${step_note:+, $step_note}"
    return 0
  fi
  echo "failed (code $status); the last lines of $log:"
  tail -n 25 "$log" | sed 's/^/  | /'
  return $status
}
