#!/usr/bin/env bash
# Kills quorvelt with SIGKILL at random moments of runs on a large board and
# checks after each kill: the history's whole records are unchanged, and the
# run wrote nothing, its whole block, or a first part of it from the last
# whole record on (the kernel stops a write that a SIGKILL meets at a page,
# and no program can prevent that), over whatever torn bytes an earlier kill
# left there. The bulletin is exactly the old one or exactly the new one; no
# temporary file is left beside it. A normal run afterwards succeeds.
#   crash.sh QUORVELT MAKE_BOARD [KILLS]
set -uo pipefail
quorvelt=$(realpath "$1") make_board=$(realpath "$2") kills=${3:-200}
source "$(dirname "$0")/../lib/common.sh"
in_scratch crash
# A thousand nodes make the reading and the append take their share of the run.
"$make_board" board --days 200 --nodes 999 --seed 5 >/dev/null
cd board
"$quorvelt" >/dev/null </dev/null  # a first bulletin to replace
block=$((1000 * 20))
start=$(date +%s%N)
"$quorvelt" >/dev/null </dev/null
# Every run of the day appends these same bytes.
tail -c "$block" Quorvelt.Dat >"$scratch/block.bin"
run_us=$(( ($(date +%s%N) - start) / 1000 ))
failures=0 untouched=0 grew=0 replaced=0 torn=0
days=$(( $(stat -c %s Quorvelt.Dat) / block ))  # whole blocks: the bulletin's rows
RANDOM=42
for i in $(seq 1 "$kills"); do
  if [ $((i % 20)) -eq 0 ]; then  # the runs grow longer with the history
    start=$(date +%s%N)
    "$quorvelt" >/dev/null </dev/null
    run_us=$(( ($(date +%s%N) - start) / 1000 ))
    days=$((days + 1))
  fi
  # A torn record left by an earlier kill is written over: only whole ones must stay.
  size=$(stat -c %s Quorvelt.Dat)
  before=$(( size / 20 * 20 ))
  cp Quorvelt.Dat "$scratch/before.dat"
  cp BLT/STATS.BLT "$scratch/before.blt"
  "$quorvelt" >/dev/null </dev/null &
  pid=$!
  # Anywhere from the start to past the end of a normal run; a third of the
  # kills in the first milliseconds, where the reading and the append are.
  if [ $((i % 3)) -eq 0 ]; then
    delay_us=$(( (RANDOM * 32768 + RANDOM) % 3000 ))
  else
    delay_us=$(( (RANDOM * 32768 + RANDOM) % (run_us + run_us / 5 + 1) ))
  fi
  [ "$delay_us" -lt 500 ] || sleep "$(printf '0.%06d' "$delay_us")"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  after=$(stat -c %s Quorvelt.Dat)
  if ! cmp -s <(head -c "$before" Quorvelt.Dat) <(head -c "$before" "$scratch/before.dat"); then
    echo "kill $i: the history's earlier bytes changed"; failures=$((failures + 1))
  fi
  # The run writes its block from the last whole record on: beyond that the
  # file must hold the block's first `written` bytes, then what an earlier
  # torn write left past them, for one `written` from 0 to the whole block.
  # Grown past its old size, the file says how much was written; not grown,
  # the run wrote at most the torn bytes over, perhaps nothing.
  if [ "$after" -gt "$size" ]; then
    lengths=$((after - before))
  else
    lengths=$(seq "$((size - before))" -1 0)
  fi
  written=-1
  for length in $lengths; do
    [ "$length" -le "$block" ] || break
    if cmp -s <(tail -c +"$((before + 1))" Quorvelt.Dat) \
      <(head -c "$length" "$scratch/block.bin"; tail -c +"$((before + length + 1))" "$scratch/before.dat"); then
      written=$length
      break
    fi
  done
  if [ "$written" -lt 0 ]; then
    echo "kill $i: $size bytes became $after, not the block's first bytes from $before on"
    failures=$((failures + 1))
  elif [ "$written" -eq "$block" ]; then
    days=$((days + 1))
  elif [ "$written" -gt 0 ]; then
    torn=$((torn + 1))
  fi
  if [ "$written" -lt "$block" ]; then
    untouched=$((untouched + 1))
  elif cmp -s BLT/STATS.BLT "$scratch/before.blt"; then
    grew=$((grew + 1))
  fi
  if ! cmp -s BLT/STATS.BLT "$scratch/before.blt"; then
    replaced=$((replaced + 1))
    # A new bulletin must be whole: the heading and a row for every day.
    rows=$(grep -c $'^@X[37]8      ' BLT/STATS.BLT)
    [ "$rows" -eq "$days" ] || { echo "kill $i: bulletin of $rows rows, not $days"; failures=$((failures + 1)); }
  fi
  leftover=$(ls -A BLT | grep '^\.quorvelt-' || true)
  # The killed run's temporary file may stay until the next replacement sweeps it.
  [ "$(wc -w <<<"$leftover")" -le 1 ] || { echo "kill $i: temporaries left: $leftover"; failures=$((failures + 1)); }
done
"$quorvelt" >screen.txt </dev/null
grep -q "Stats Bulletin Created Successfully" screen.txt || { echo "the run after the kills failed"; failures=$((failures + 1)); }
[ -z "$(ls -A BLT | grep '^\.quorvelt-' || true)" ] || { echo "temporaries survive a normal run"; failures=$((failures + 1)); }
# A bulletin of megabytes, its copy handed to the disk as it is made: a kill
# in the copy, its write-back or its sync leaves the old bulletin or the
# whole new one, a row for every day.
"$make_board" "$scratch/large" --days 60000 --nodes 1 --seed 6 >/dev/null
cd "$scratch/large"
"$quorvelt" >/dev/null </dev/null
start=$(date +%s%N)
"$quorvelt" >/dev/null </dev/null
large_us=$(( ($(date +%s%N) - start) / 1000 ))
large_replaced=0
for i in $(seq 1 $((kills / 5))); do
  cp BLT/STATS.BLT "$scratch/before.blt"
  "$quorvelt" >/dev/null </dev/null &
  pid=$!
  delay_us=$(( (RANDOM * 32768 + RANDOM) % (large_us + large_us / 5 + 1) ))
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! cmp -s BLT/STATS.BLT "$scratch/before.blt"; then
    large_replaced=$((large_replaced + 1))
    rows=$(grep -c $'^@X[37]8      ' BLT/STATS.BLT)
    # Two records a day: the node's and the board's own, which makes the row.
    [ "$rows" -eq $(($(stat -c %s Quorvelt.Dat) / 40)) ] ||
      { echo "large kill $i: bulletin of $rows rows, not a row a day"; failures=$((failures + 1)); }
  fi
  leftover=$(ls -A BLT | grep '^\.quorvelt-' || true)
  [ "$(wc -w <<<"$leftover")" -le 1 ] || { echo "large kill $i: temporaries left: $leftover"; failures=$((failures + 1)); }
done
cd "$scratch/board"
echo "$((kills / 5)) kills on a large bulletin (runs of ${large_us} us): $large_replaced after its replacement"
echo "$kills kills (runs of ${run_us} us at the end): $untouched before the append ended," \
  "$grew after it and before the bulletin was replaced, $replaced after, $torn in its write;" \
  "$failures failures"
[ "$failures" -eq 0 ]
