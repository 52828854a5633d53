#!/usr/bin/env bash
# Two builds of quorvelt on the three shapes of a long history and the
# sample board, in interleaved pairs with the one-process floor
# (bench/versus.sh), the load average noted before and after each shape.
# Prints a Markdown table of the medians.
#
#   bench/not_slower.sh OLD_QUORVELT NEW_QUORVELT [ROUNDS] [BOARDS_DIR]
#   (ROUNDS defaults to 11; BOARDS_DIR to a fresh folder under /dev/shm,
#   where no disk hides the program's own time; the floor from $FLOOR, by
#   default build/bench/quorvelt_floor)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1") new=$(realpath "$2") rounds=${3:-11}
make_board=$(dirname "$new")/quorvelt-make-board
if [ -n "${4:-}" ]; then
  work=$(realpath "$4")
else
  work=$(mktemp -d /dev/shm/quorvelt-versus-XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
load() { cut -d' ' -f1-3 /proc/loadavg; }
[ -d "$work/dense" ] || "$make_board" "$work/dense" --days 2000000 --nodes 4 --seed 1 >/dev/null
[ -d "$work/sparse" ] || "$make_board" "$work/sparse" --days 100000 --nodes 100 --seed 2 >/dev/null
[ -d "$work/board" ] || "$make_board" "$work/board" --days 10958 --nodes 20 --seed 3 >/dev/null
[ -d "$work/sample" ] || cp -r "$top/examples/board" "$work/sample"

echo "| shape | records | old wall ms | new wall ms | new / old | old ratio to floor | new ratio to floor | old user / system ms | new user / system ms | load before | load after |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for shape in dense sparse board sample; do
  records=$(($(stat -c %s "$work/$shape/Quorvelt.Dat") / 20))
  before=$(load)
  out=$(bash "$top/bench/versus.sh" "$work/$shape" "$rounds" "$old" "$new")
  after=$(load)
  # "PROGRAM: wall W ms, floor F ms, ratio R (LO-HI), user U ms, system S ms, N pairs"
  field() { grep -F "$1: " <<<"$out" | sed -E "s/.*$2 ([0-9.]+).*/\1/"; }
  ow=$(field "$old" wall) nw=$(field "$new" wall)
  or=$(grep -F "$old: " <<<"$out" | sed -E 's/.*ratio ([0-9.]+ \([0-9.-]+\)).*/\1/')
  nr=$(grep -F "$new: " <<<"$out" | sed -E 's/.*ratio ([0-9.]+ \([0-9.-]+\)).*/\1/')
  ou="$(field "$old" user) / $(field "$old" system)" nu="$(field "$new" user) / $(field "$new" system)"
  echo "| $shape | $records | $ow | $nw | $(awk -v a="$ow" -v b="$nw" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }') | $or | $nr | $ou | $nu | $before | $after |"
done
