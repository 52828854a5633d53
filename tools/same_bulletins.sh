#!/usr/bin/env bash
# Runs two builds of quorvelt on the same boards with the same fixed date and
# compares what each left: the bulletin, the history it appended to and the
# screen. The boards: the sample board and two of 10^6 history records (a row
# per five records, and a row per 400), each in the three styles, with all
# the CPUs and with one. Prints a Markdown table; the status is 1 when any
# output differs.
#
#   tools/same_bulletins.sh OLD_QUORVELT NEW_QUORVELT [MAKE_BOARD]
#   (MAKE_BOARD defaults to the quorvelt-make-board beside OLD_QUORVELT)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1") new=$(realpath "$2")
make_board=$(realpath "${3:-$(dirname "$old")/quorvelt-make-board}")
source "$top/tests/lib/common.sh"
lib=$(faketime_library) || { echo "libfaketime is not installed" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-same-XXXXXX")
trap 'rm -rf "$work"' EXIT

cp -r "$top/examples/board" "$work/sample"
"$make_board" "$work/dense" --days 200000 --nodes 4 --seed 1 --end 12-24-1991 >/dev/null
"$make_board" "$work/sparse" --days 2500 --nodes 399 --seed 2 --end 12-24-1991 >/dev/null

# run PROGRAM BOARD STYLE CPUS OUT: a copy of BOARD run on 12/25/1991.
run() {
  rm -rf "$5"
  cp -r "$work/$2" "$5"
  local cpus=()
  [ "$4" = all ] || cpus=(taskset -c 0)
  (cd "$5" && "${cpus[@]}" env FAKETIME="@1991-12-25 10:00:00" LD_PRELOAD="$lib" \
    "$1" "/T=$3" >screen.txt 2>stderr.txt </dev/null) || true
}
same() { cmp -s "$1" "$2" && echo same || echo DIFFERENT; }

echo "| board | history records | style | CPUs | bulletin bytes | bulletin | history | screen |"
echo "|---|---|---|---|---|---|---|---|"
differ=0
for board in sample dense sparse; do
  records=$(($(stat -c %s "$work/$board/Quorvelt.Dat") / 20))
  for style in SINGLE DOUBLE GREENBAR; do
    for cpus in all one; do
      [ "$board" = sample ] && [ "$cpus" = one ] && continue  # a short history starts no pool
      run "$old" "$board" "$style" "$cpus" "$work/old"
      run "$new" "$board" "$style" "$cpus" "$work/new"
      b=$(same "$work/old/BLT/STATS.BLT" "$work/new/BLT/STATS.BLT")
      h=$(same "$work/old/Quorvelt.Dat" "$work/new/Quorvelt.Dat")
      s=$(same "$work/old/screen.txt" "$work/new/screen.txt")
      grep -q ' Stats Bulletin Created Successfully' "$work/new/screen.txt" || b="NOT PUBLISHED"
      echo "| $board | $records | $style | $cpus | $(stat -c %s "$work/new/BLT/STATS.BLT" 2>/dev/null || echo 0) | $b | $h | $s |"
      [ "$b$h$s" = samesamesame ] || differ=1
    done
  done
done
[ "$differ" -eq 0 ]
