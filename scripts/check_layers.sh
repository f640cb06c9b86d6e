#!/usr/bin/env bash
# Checks that the program's layers only point down: a file may include the
# headers of its own layer and of the layers below it, never of one above.
# The table is docs/ARCHITECTURE.md's drawing, lowest layer first; folders
# on one row are one layer.  core/main.cpp is the spine on top of them all.
# Some layers must also keep off the user's keyboard and screen, which live
# at the bottom (platform/) but belong to the layers that face the user.
# convert/ is a program of its own beside them: it may include its own
# headers and orvik's record layouts, nothing else of orvik, and links none
# of orvik's libraries.
#
#   scripts/check_layers.sh [ROOT]     (ROOT: the source tree, default ..)
#
# Lists every include that points up, as FILE:LINE: includes HEADER, and
# exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

layers=(
  "platform"
  "core"
  "serial"
  "vt"
  "store"
  "transfer"
  "session"
  "tasks"
  "screen kit"
  "terminal"
  "reader shell"
)

# FOLDER HEADER: headers a folder must not include although they lie below.
forbidden=(
  "store platform/keyboard.h" "store platform/presenter.h"
  "transfer platform/keyboard.h" "transfer platform/presenter.h"
)

# The only headers of orvik that convert/ may include: the record layouts.
convert_shares=("core/settings.h" "store/sigs.h")

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done
top=${#layers[@]}

bad=0
for folder in "${!level[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r file; do
    rel=${file#"$root"/}
    own=${level[$folder]}
    [ "$rel" = core/main.cpp ] && own=$top
    while IFS=: read -r line header; do
      dir=${header%%/*}
      [ -n "${level[$dir]+set}" ] || continue   # the standard library, or not ours
      if [ "${level[$dir]}" -gt "$own" ]; then
        echo "$rel:$line: includes $header ($dir is above $folder)"
        bad=1
      fi
      for rule in "${forbidden[@]}"; do
        if [ "$rule" = "$folder $header" ]; then
          echo "$rel:$line: includes $header ($folder keeps off the user's keyboard and screen)"
          bad=1
        fi
      done
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
  done < <(find "$root/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done
if [ -d "$root/convert" ]; then
  while IFS= read -r file; do
    rel=${file#"$root"/}
    while IFS=: read -r line header; do
      dir=${header%%/*}
      [ -n "${level[$dir]+set}" ] || continue
      if ! printf '%s\n' "${convert_shares[@]}" | grep -qx "$header"; then
        echo "$rel:$line: includes $header (convert shares only the record layouts with orvik)"
        bad=1
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
  done < <(find "$root/convert" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  if [ -f "$root/convert/CMakeLists.txt" ]; then
    while IFS=: read -r line lib; do
      echo "convert/CMakeLists.txt:$line: links $lib (convert links none of orvik's libraries)"
      bad=1
    done < <(grep -no 'orvik_[a-z_]*' "$root/convert/CMakeLists.txt" | grep -v ':orvik_convert$' | grep -v ':orvik_library$')
  fi
fi
if [ $bad = 0 ]; then echo "layers: every include points down"; fi
exit $bad
