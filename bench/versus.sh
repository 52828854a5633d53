#!/usr/bin/env bash
# Two or more builds of the program, each paired with the one-process floor,
# taking turns pair by pair in one board's folder, so a busy moment of a
# shared machine falls on all of them alike. Prints per build the medians of
# wall, floor and ratio (with the lowest and highest ratio), and of user and
# system time.
#
#   bench/versus.sh BOARD_DIR ROUNDS [--sync] PROGRAM...
#   (the floor from $FLOOR, by default build/bench/quorvelt_floor)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
floor=${FLOOR:-$top/build/bench/quorvelt_floor}
dir=$1 rounds=$2
shift 2
sync=()
if [ "${1:-}" = --sync ]; then sync=(--sync); shift; fi
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
cd "$dir"
for _ in $(seq "$rounds"); do
  for program in "$@"; do
    nice "$floor" pairs 1 Quorvelt.Dat PCBSTATS.DAT BLT/STATS.BLT "${sync[@]}" -- "$program" /U=NO |
      tail -1 | sed -E "s|median: program ([0-9.]+) ms \(user ([0-9.]+), system ([0-9.]+)\), floor ([0-9.]+) ms, ratio ([0-9.]+).*|$program \1 \4 \5 \2 \3|"
  done
done >"$raw"
for program in "$@"; do
  grep -F "$program " "$raw" | awk -v p="$program" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)]
    }
    { w[NR] = $2; f[NR] = $3; r[NR] = $4; u[NR] = $5; s[NR] = $6
      if (NR == 1 || $4 < lo) lo = $4; if (NR == 1 || $4 > hi) hi = $4 }
    END { printf "%s: wall %.1f ms, floor %.1f ms, ratio %.2f (%.2f-%.2f), user %.0f ms, system %.0f ms, %d pairs\n",
                 p, median(w, NR), median(f, NR), median(r, NR), lo, hi, median(u, NR), median(s, NR), NR }'
done
