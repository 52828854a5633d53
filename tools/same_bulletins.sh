#!/usr/bin/env bash
# Runs two builds of quorvelt on the same boards with the same fixed date and
# compares what each left: the bulletin, the history it appended to and the
# screen. The boards: the sample board (also with its history torn mid-record
# after 10 and 13 bytes, and with counters of every width and sign, these
# three read back without an append) and two of 10^6 history records (a row
# per five records, and a row per 400), each in the three styles, the long
# ones with all the CPUs, with one and with two. Prints a Markdown table; the
# status is 1 when any of these differs. A second table compares the companions beside
# each build (quorvelt-report's outputs, quorvelt-history's listings) on the
# sample board and the sparse one, for the record: a deliberate change there
# shows as DIFFERENT without failing.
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
# The sample history cut off mid-record: half a record after an odd count
# (read back as one more, short) and more than half.
for torn in 10 13; do
  cp -r "$work/sample" "$work/torn$torn"
  head -c "$torn" "$work/sample/Quorvelt.Dat" >>"$work/torn$torn/Quorvelt.Dat"
done
# Counters at every width and sign a field can take, on 5,000 rows.
cp -r "$work/sample" "$work/extremes"
python3 - "$work/extremes/Quorvelt.Dat" <<'PY'
import random, struct, sys
edges = [0, 1, -1, 9, -9, 10, 99, 999, 1000, -1000, 9999, 99999, 999999, 1000000, -999999,
         9999999, 99999999, 999999999, 2147483647, -2147483648, -2147483647]
rng = random.Random(27)
with open(sys.argv[1], "wb") as out:
    for n in range(5000):
        value = lambda: rng.choice(edges) if rng.random() < 0.7 else rng.randint(-2**31, 2**31 - 1)
        out.write(struct.pack("<hhiiii", 0, 4000 + n, value(), value(), value(), value()))
PY
"$make_board" "$work/dense" --days 200000 --nodes 4 --seed 1 --end 12-24-1991 >/dev/null
"$make_board" "$work/sparse" --days 2500 --nodes 399 --seed 2 --end 12-24-1991 >/dev/null

# run PROGRAM BOARD STYLE CPUS OUT: a copy of BOARD run on 12/25/1991.
run() {
  rm -rf "$5"
  cp -r "$work/$2" "$5"
  local cpus=()
  [ "$4" = one ] && cpus=(taskset -c 0)
  [ "$4" = two ] && cpus=(taskset -c 0,1)
  # A torn history is read back as it is, not first appended to (which
  # writes over the torn record).
  local update=()
  [[ $2 == torn* || $2 == extremes ]] && update=(/U=NO)
  (cd "$5" && "${cpus[@]}" env FAKETIME="@1991-12-25 10:00:00" LD_PRELOAD="$lib" \
    "$1" "/T=$3" "${update[@]}" >screen.txt 2>stderr.txt </dev/null) || true
}
same() { cmp -s "$1" "$2" && echo same || echo DIFFERENT; }

echo "| board | history records | style | CPUs | bulletin bytes | bulletin | history | screen |"
echo "|---|---|---|---|---|---|---|---|"
differ=0
for board in sample torn10 torn13 extremes dense sparse; do
  records=$(($(stat -c %s "$work/$board/Quorvelt.Dat") / 20))
  for style in SINGLE DOUBLE GREENBAR; do
    for cpus in all one two; do
      [ "$records" -lt 100000 ] && [ "$cpus" != all ] && continue  # a short history starts no pool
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

# companion PROGRAM BOARD OUT ARGS...: the program's standard output, or the
# file it wrote when ARGS name out.bin, in a copy of BOARD.
companion() {
  local program=$1 board=$2 out=$3
  shift 3
  rm -rf "$out"
  cp -r "$work/$board" "$out"
  (cd "$out" && env FAKETIME="@1991-12-25 10:00:00" LD_PRELOAD="$lib" \
    "$program" "$@" >stdout.bin 2>/dev/null </dev/null; echo "$?" >status.txt) || true
  [ -e "$out/out.bin" ] || cp "$out/stdout.bin" "$out/out.bin"
}
echo
echo "| companion | board | command | bytes (new) | output | status |"
echo "|---|---|---|---|---|---|"
for board in sample sparse; do
  while IFS= read -r line; do
    read -r program args <<<"$line"
    # shellcheck disable=SC2086  # the words of the command
    companion "$(dirname "$old")/$program" "$board" "$work/old" $args
    # shellcheck disable=SC2086
    companion "$(dirname "$new")/$program" "$board" "$work/new" $args
    [ -x "$(dirname "$new")/$program" ] || continue
    echo "| $program | $board | $args | $(stat -c %s "$work/new/out.bin") |" \
      "$(same "$work/old/out.bin" "$work/new/out.bin") | $(same "$work/old/status.txt" "$work/new/status.txt") |"
  done <<'COMMANDS'
quorvelt-report summary
quorvelt-report summary --by week --all-nodes
quorvelt-report summary --by month --json
quorvelt-report summary --by node --csv
quorvelt-report export --csv
quorvelt-report export --json --node 1
quorvelt-report bulletin out.bin
quorvelt-report bulletin out.bin --records --days 90
quorvelt-report html out.bin
quorvelt-report chart --svg out.bin
quorvelt-report chart --png out.bin --by month
quorvelt-history check
quorvelt-history nights
COMMANDS
done
[ "$differ" -eq 0 ]
