#!/usr/bin/env bash
# Eight runs started at once in one board directory: afterwards the history
# is the earlier bytes plus whole, uninterleaved blocks, one for each run that
# did not report a sharing conflict; the bulletin is one complete version;
# every run ended with exit status 0 and a sensible screen.
#   concurrent.sh QUORVELT MAKE_BOARD [RUNS]
set -uo pipefail
quorvelt=$(realpath "$1") make_board=$(realpath "$2") runs=${3:-8}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-concurrent-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$make_board" board --days 20000 --nodes 4 --seed 3 >/dev/null
cd board
cp Quorvelt.Dat ../before.dat
failures=0
pids=()
for i in $(seq 1 "$runs"); do
  "$quorvelt" >"../screen.$i" </dev/null &
  pids+=($!)
done
for i in $(seq 1 "$runs"); do
  wait "${pids[$((i - 1))]}" || { echo "run $i: exit status $?"; failures=$((failures + 1)); }
done
ok=0 conflicts=0
for i in $(seq 1 "$runs"); do
  if grep -q "Stats Bulletin Created Successfully" "../screen.$i"; then
    ok=$((ok + 1))
  elif grep -q "Sharing conflict" "../screen.$i"; then
    conflicts=$((conflicts + 1))
  else
    echo "run $i ended otherwise:"; cat "../screen.$i"; failures=$((failures + 1))
  fi
done
before=$(stat -c %s ../before.dat)
after=$(stat -c %s Quorvelt.Dat)
cmp -s <(head -c "$before" Quorvelt.Dat) ../before.dat || { echo "earlier history changed"; failures=$((failures + 1)); }
[ $((after - before)) -eq $((ok * 100)) ] || { echo "history grew by $((after - before)) for $ok runs"; failures=$((failures + 1)); }
# Each appended block is one run's: the records of PCBSTATS.DAT 5 down to 1.
od -An -v -t d2 -w20 -j "$before" Quorvelt.Dat | awk '{ print $1 }' | paste -sd' ' |
  grep -qxE '(4 3 2 1 0 ?)*' || { echo "blocks are interleaved"; failures=$((failures + 1)); }
rows=$(grep -c $'^@X[37]8      ' BLT/STATS.BLT)
[ "$rows" -eq $((after / 100)) ] || { echo "bulletin has $rows rows for $((after / 100)) days"; failures=$((failures + 1)); }
[ -z "$(ls -A BLT | grep '^\.quorvelt-' || true)" ] || { echo "temporaries left"; failures=$((failures + 1)); }
echo "$runs concurrent runs: $ok published, $conflicts sharing conflicts, $failures failures"
[ "$failures" -eq 0 ]
