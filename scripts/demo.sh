#!/usr/bin/env bash
# Builds orvik and runs it in the current terminal, in a demo directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DORVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j"$jobs" --target orvik
demo=${ORVIK_DEMO_DIR:-$top/demo}
mkdir -p "$demo"
cd "$demo"
exec "$top/build/bin/orvik" "$@"
