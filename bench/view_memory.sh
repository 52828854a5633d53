#!/usr/bin/env bash
# quorvelt-view's peak resident memory and wall time on display files of 1,
# 16 and 64 MiB (the most it reads), of blank lines and of one long line,
# for the picture, the web page and plain text: read as a stream, memory
# follows the lines drawn, not the file.
#
#   bench/view_memory.sh [BUILD_DIR]     (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
"$top/tools/need-packages.sh" time
view=$build/quorvelt-view
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-view-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "| display file | output | peak RSS KiB | wall s |"
echo "|---|---|---|---|"
for mib in 1 16 64; do
  bytes=$((mib * 1024 * 1024))
  { yes $'\r' || true; } | head -c "$bytes" >blank.blt
  { yes x | tr -d '\n' || true; } | head -c "$bytes" >line.blt
  for input in blank line; do
    for output in "--png out.png" "--html out.html" "--plain"; do
      # shellcheck disable=SC2086 # the output's words
      /usr/bin/time -f '%M %e' -o time.txt "$view" $output "$input.blt" >/dev/null 2>&1 || true
      read -r rss wall <time.txt
      label="$mib MiB of $([ "$input" = blank ] && echo 'blank lines' || echo 'one line')"
      echo "| $label | ${output%% *} | $rss | $wall |"
    done
  done
done
