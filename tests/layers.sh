#!/usr/bin/env bash
# Folders of src/ are layers: each file includes only its own folder and
# the folders its layer builds on. The rules are the table in ARCHITECTURE.md
# (its "| layer | may include |" table), read from there so the document and
# this check cannot disagree.
#   layers.sh SRC_DIR [ARCHITECTURE_MD]
set -uo pipefail
src=$(realpath "$1")
doc=${2:-$src/../ARCHITECTURE.md}
# Each row names its layers and the folders they may include in backticks;
# the programs' main files may include anything and are left out below.
rules=$(awk -F'|' '
  /^\| *layer *\| *may include *\|/ { table = 1; next }
  table && !/^\|/ { exit }
  table && /^\|[- |]*$/ { next }
  table {
    if ($2 ~ /main/) next
    n = split($2, a, "`"); layers = ""
    for (i = 2; i <= n; i += 2) layers = layers " " a[i]
    m = split($3, b, "`"); may = ""
    for (i = 2; i <= m; i += 2) may = may " " b[i]
    print layers ":" may
  }' "$doc")
if [ -z "$rules" ]; then
  echo "FAIL: no '| layer | may include |' table in $doc"; exit 1
fi
declare -A allowed=()
while IFS=: read -r layers may; do
  for layer in $layers; do allowed[$layer]="$layer $may"; done
done <<<"$rules"
failures=0
for layer in "${!allowed[@]}"; do
  for folder in ${allowed[$layer]}; do
    if [ ! -d "$src/$folder" ]; then
      echo "FAIL: the table's $layer names $folder, which is no folder of src/"; failures=$((failures + 1))
    fi
  done
done
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  # A program's main builds the pieces of every layer.
  [ "$rel" = main.cpp ] || [[ "$rel" == */*_main.cpp ]] && continue
  layer=${rel%%/*}
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "FAIL: $rel is in no layer of the table"; failures=$((failures + 1)); continue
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
