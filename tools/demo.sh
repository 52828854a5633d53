#!/usr/bin/env bash
# Builds Quorvelt and runs its nightly job on a scratch copy of the sample
# board whose history ends the day before last night, then shows the top of
# the bulletin it published as a caller sees it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/need-packages.sh" cmake ninja-build g++ libansilove-dev
# The shared build folder keeps whatever options it has: the test command's
# tests stay configured.
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build" --target quorvelt quorvelt-make-board >/dev/null
cmake --build "$top/build" --target quorvelt-doc >/dev/null 2>&1 || true
cmake --build "$top/build" --target quorvelt-view >/dev/null 2>&1 || true
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-board-XXXXXX")
# A season of history up to the day before last night, and last night's
# totals waiting in PCBSTATS.DAT: the board as Quorvelt finds it each night.
yesterday=$(date -d yesterday +%m-%d-%Y)
days=91
"$top/build/quorvelt-make-board" "$scratch" --days "$days" --nodes 2 --end "$yesterday" >/dev/null
# Each night is one block of the same size: the last is taken off again.
block=$(( $(stat -c %s "$scratch/Quorvelt.Dat") / days ))
truncate -s "-$block" "$scratch/Quorvelt.Dat"
cp "$top/examples/board/Quorvelt.cfg" "$scratch/"
if [ -f "$top/build/QUORVELT.DOC" ]; then cp "$top/build/QUORVELT.DOC" "$scratch/"; fi
cd "$scratch"
"$top/build/quorvelt" "$@"
echo
if [ -x "$top/build/quorvelt-view" ]; then
  "$top/build/quorvelt-view" --top 10 BLT/STATS.BLT
  "$top/build/quorvelt-view" --png "$scratch/STATS.png" BLT/STATS.BLT
  echo "The whole bulletin: $scratch/BLT/STATS.BLT ($(wc -l <BLT/STATS.BLT) lines)"
  echo "Its picture:        $scratch/STATS.png"
else
  echo "The bulletin: $scratch/BLT/STATS.BLT (code page 437 with PCBoard @X colour codes;"
  echo "try: iconv -f cp437 -t utf-8 $scratch/BLT/STATS.BLT | head)"
fi
