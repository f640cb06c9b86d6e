#!/usr/bin/env bash
# Builds orvik with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test.  Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DORVIK_SANITIZE=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
