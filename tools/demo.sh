#!/usr/bin/env bash
# Builds Quorvelt and runs its nightly job on a scratch copy of the sample
# board, then shows the bulletin it published.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/need-packages.sh" cmake ninja-build g++ libansilove-dev
cmake -S "$top" -B "$top/build" -G Ninja -DQUORVELT_TESTS=OFF >/dev/null
cmake --build "$top/build" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-board-XXXXXX")
cp -R "$top/examples/board/." "$scratch/"
cd "$scratch"
"$top/build/quorvelt" "$@"
echo
if [ -x "$top/build/quorvelt-view" ]; then
  "$top/build/quorvelt-view" "$scratch/BLT/STATS.BLT"
  echo
  echo "The bulletin above was written to $scratch/BLT/STATS.BLT"
else
  echo "The bulletin was written to $scratch/BLT/STATS.BLT"
  echo "(code page 437 text with PCBoard @X colour codes; try: iconv -f cp437 -t utf-8 $scratch/BLT/STATS.BLT)"
fi
