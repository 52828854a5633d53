#!/usr/bin/env bash
# Folders of src/ are layers: each file includes only its own folder and
# the folders its layer builds on (ARCHITECTURE.md draws them).
#   layers.sh SRC_DIR
set -uo pipefail
src=$(realpath "$1")
declare -A allowed=(
  [base]="base"
  [dos]="base dos"
  [console]="base console"
  [dates]="base dates"
  [settings]="base dos dates settings"
  [stats]="base dos console dates stats"
  [bulletin]="base dos console dates settings stats bulletin"
  [run]="base dos console dates settings stats bulletin run"
  [view]="base dos console dates settings stats bulletin view"
  [report]="base dos console dates settings stats bulletin report"
  [history]="base dos console dates settings stats history"
)
failures=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  # A program's main builds the pieces of every layer.
  [ "$rel" = main.cpp ] || [[ "$rel" == */*_main.cpp ]] && continue
  layer=${rel%%/*}
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "FAIL: $rel is in no known layer"; failures=$((failures + 1)); continue
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    [ "$folder" = "$included" ] && continue  # a header beside the file
    if [[ " ${allowed[$layer]} " != *" $folder "* ]]; then
      echo "FAIL: $rel includes $included, above or beside its layer"; failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.h.in' | tr '\n' '\0')
if [ "$failures" -eq 0 ]; then echo "PASS: every include keeps to its layer"; fi
[ "$failures" -eq 0 ]
