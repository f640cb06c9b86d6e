#!/usr/bin/env bash
# scripts/check_layers.sh: it passes the tree as it stands, and it catches an
# include planted upward (and one of the user's keyboard in the engines) in
# a copy of the tree, naming the file, the line and the header.
# Usage: layers_test.sh SOURCE
set -uo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

check="$src/scripts/check_layers.sh"
out=$("$check" "$src") || fail "the tree itself has upward includes: $out"

for folder in platform core serial store transfer session tasks screen kit terminal reader shell convert; do
  [ -d "$src/$folder" ] && cp -r "$src/$folder" "$scratch/"
done
"$check" "$scratch" >/dev/null || fail "a plain copy of the tree does not pass"

printf '#include <cstdio>\n#include "tasks/plan.h"\n' >"$scratch/session/planted.cpp"
printf '// an engine that reads keys\n#include "platform/keyboard.h"\n' >"$scratch/transfer/planted.cpp"
out=$("$check" "$scratch")
rc=$?
[ $rc = 1 ] || fail "the planted includes passed (code $rc)"
grep -qx 'session/planted.cpp:2: includes tasks/plan.h (tasks is above session)' <<<"$out" ||
  fail "the upward include is not listed: $out"
grep -q '^transfer/planted.cpp:2: includes platform/keyboard.h' <<<"$out" ||
  fail "the keyboard in the engines is not listed: $out"
[ "$(wc -l <<<"$out")" = 2 ] || fail "more than the planted includes are listed: $out"

# The converter: the record layouts only, and none of orvik's libraries.
rm "$scratch/session/planted.cpp" "$scratch/transfer/planted.cpp"
printf '#include "core/settings.h"\n#include "platform/dos.h"\n' >"$scratch/convert/planted.cpp"
printf 'target_link_libraries(convert PRIVATE orvik_convert orvik_platform)\n' >>"$scratch/convert/CMakeLists.txt"
out=$("$check" "$scratch")
[ $? = 1 ] || fail "the converter's planted include and library passed"
grep -qx 'convert/planted.cpp:2: includes platform/dos.h (convert shares only the record layouts with orvik)' <<<"$out" ||
  fail "the converter's include is not listed: $out"
grep -q '^convert/CMakeLists.txt:[0-9]*: links orvik_platform' <<<"$out" || fail "the converter's library is not listed: $out"
[ "$(wc -l <<<"$out")" = 2 ] || fail "more than the converter's planted lines are listed: $out"

[ $fails = 0 ] && echo "layers_test: all checks passed"
exit $((fails != 0))
