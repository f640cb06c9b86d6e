#!/usr/bin/env bash
# Builds orvik with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/ and runs every test there.  Fails when any test fails.  The
# configure and build steps show as one line each, their output in
# build-test/test-build.log; the tests' own report shows in full.
#
#   ORVIK_JOBS   build and test jobs (default one per CPU)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh

build=build-test
log=$build/test-build.log
jobs=$(steps_jobs)
mkdir -p "$build"
: >"$log"
steps_packages
step "$log" "checking that the layers only point down" scripts/check_layers.sh
step "$log" "configuring $build/ (sanitizers)" cmake -S . -B "$build" -DORVIK_SANITIZE=ON
step "$log" "building everything in $build/" cmake --build "$build" -j"$jobs"
echo "running the tests in $build/:"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
