#!/usr/bin/env bash
# Runs the whole program on generated boards of growing size and of the
# three shapes of a long history, on this disk and in a tmpfs, and prints
# tables: median wall, user and system time, peak resident memory, system
# calls, bytes written to a pseudo-terminal, and the one-process floor for
# the same file operations (bench/floor.cpp: the history and the statistics
# file read in 128 KiB blocks, the bulletin's bytes written to a work file,
# copied beside the bulletin, renamed over it, the work file erased; with
# fsync and without) measured in pairs with the runs; then the run's thread
# scaling under affinity masks, and quorvelt-report beside `cat`.
#
#   bench/scale.sh [BUILD_DIR] [MAX_HISTORY_POWER]     (default: build, 7)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
max_power=${2:-7}
"$top/tools/need-packages.sh" time strace bsdutils
quorvelt=$build/quorvelt
make_board=$build/quorvelt-make-board
# A history record's bytes, from the one place the program has them.
record_bytes=$(sed -n 's/.*static constexpr int kSize = \([0-9]*\);.*/\1/p' "$top/src/stats/day_totals.h")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
timed_ms() { local s e; s=$(now_ms); "$@" >/dev/null 2>&1; e=$(now_ms); echo $((e - s)); }
floor=$build/bench/quorvelt_floor

# Pairs of a run and the one-process floor (bench/floor.cpp), in turns from
# one runner with no pause between runs and the order within a pair turned
# about (as bench/versus.sh): the medians of the run's wall, user and system
# times, of the floor, and of the pairs' ratios, so a busy moment of a shared
# machine weighs on both sides of a pair alike. Prints "wall user system
# floor ratio".
paired() {  # pairs [--sync] -- program args...
  local pairs=$1
  shift
  nice "$floor" versus "$pairs" Quorvelt.Dat PCBSTATS.DAT BLT/STATS.BLT "$@" | tail -1 |
    sed -E 's/.*: wall ([0-9.]+) ms, floor ([0-9.]+) ms, ratio ([0-9.]+) .*, user ([0-9.]+) ms, system ([0-9.]+) ms.*/\1 \4 \5 \2 \3/'
}

row() {  # label board_dir [pairs]
  local label=$1 dir=$2 pairs=${3:-5}
  cd "$dir"
  local wall user system floor_ms ratio synced floor_synced ratio_synced rss calls pty records
  read -r wall user system floor_ms ratio < <(paired "$pairs" -- "$quorvelt" /U=NO)
  read -r synced _ _ floor_synced ratio_synced < <(paired "$pairs" --sync -- "$quorvelt" /U=NO)
  rss=$( { /usr/bin/time -f %M "$quorvelt" /U=NO >/dev/null; } 2>&1 | tail -1)
  strace -f -c -o strace.txt "$quorvelt" /U=NO >/dev/null
  calls=$(awk '/total$/ { print $4 }' strace.txt)
  pty=$(script -q -c "$quorvelt /U=NO" /dev/null </dev/null | wc -c)
  records=$(( $(stat -c %s Quorvelt.Dat) / record_bytes ))
  printf '| %s | %d | %.0f | %.0f | %.2f | %.0f | %.2f | %.0f / %.0f | %d | %d | %.4f | %d |\n' "$label" \
    "$records" "$wall" "$floor_ms" "$ratio" "$floor_synced" "$ratio_synced" "$user" "$system" \
    "$rss" "$calls" "$(awk -v c="$calls" -v r="$records" 'BEGIN { print c * 1000 / r }')" "$pty"
  cd "$work"
}

header() {
  echo
  echo "| board | history records | wall ms (median) | floor ms | ratio (median of pairs) | floor with fsync ms | ratio | user / system ms | peak RSS KiB | system calls | calls per 1,000 records | bytes to the pty |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
}

# The three shapes of a long history: row-dense (4 nodes, a row per five
# records), row-sparse (100 nodes, a row per 101) and a real board's (20
# nodes over 30 years, a row per 21).
make_shapes() {  # dir
  "$make_board" "$1/dense" --days 2000000 --nodes 4 --seed 1 >/dev/null
  "$make_board" "$1/sparse" --days 100000 --nodes 100 --seed 2 >/dev/null
  "$make_board" "$1/board" --days 10958 --nodes 20 --seed 3 >/dev/null
}

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), /tmp on $(df -T "$work" | awk 'NR == 2 { print $2 }')"
header
for power in $(seq 3 "$max_power"); do
  records=$((10 ** power))
  "$make_board" "$work/h$power" --days $((records / 5)) --nodes 4 --seed "$power" >/dev/null
  row "history 10^$power" "$work/h$power"
done
# The last: as many records as quorvelt reads (node numbers are 16 bits).
for records in 100 1000 10000 65536; do
  "$make_board" "$work/s$records" --days 1 --nodes $((records - 1)) --seed "$records" >/dev/null
  row "PCBSTATS.DAT $records" "$work/s$records"
done
# The shapes on this disk, then in a tmpfs, where no disk hides the run's
# own cost behind the write-back.
header
make_shapes "$work"
for shape in dense sparse board; do row "$shape, disk" "$work/$shape" 7; done
rm -rf "$work/dense" "$work/sparse" "$work/board"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=$(mktemp -d /dev/shm/quorvelt-scale-XXXXXX)
  trap 'rm -rf "$work" "$memory"' EXIT
  header
  "$make_board" "$memory/h3" --days 200 --nodes 4 --seed 3 >/dev/null
  row "history 10^3, tmpfs" "$memory/h3" 11
  make_shapes "$memory"
  for shape in dense sparse board; do row "$shape, tmpfs" "$memory/$shape" 11; done
  # Thread scaling: the run held to 1, 2, 4, 8 and all CPUs by its
  # affinity mask, which sizes its workers.
  echo
  echo "| shape (tmpfs) | CPUs | wall ms (median) | user ms | system ms | floor ms | ratio |"
  echo "|---|---|---|---|---|---|---|"
  all=$(nproc)
  for shape in dense sparse board; do
    cd "$memory/$shape"
    for cpus in 1 2 4 8 "$all"; do
      [ "$cpus" -le "$all" ] || continue
      read -r wall user system floor_ms ratio < <(paired 7 -- "$(command -v taskset)" -c "0-$((cpus - 1))" "$quorvelt" /U=NO)
      printf '| %s | %s | %.0f | %.0f | %.0f | %.0f | %.2f |\n' "$shape" "$cpus" "$wall" "$user" "$system" "$floor_ms" "$ratio"
    done
    cd "$work"
  done
  rm -rf "$memory"
fi

# quorvelt-report beside the main run, over boards whose days all lie in the
# report's range: 10^power records as 2,500 nights of many nodes.
report=$build/quorvelt-report
if [ -x "$report" ]; then
  echo
  echo "| report board | history records | main run ms | summary --by month ms | export --csv ms | export bytes | summary peak RSS KiB | export peak RSS KiB |"
  echo "|---|---|---|---|---|---|---|---|"
  for power in $(seq 5 "$max_power"); do
    records=$((10 ** power))
    dir=$work/r$power
    "$make_board" "$dir" --days 2500 --nodes $((records / 2500 - 1)) --seed "$power" \
      --end 12-21-2026 >/dev/null
    cd "$dir"
    main=() summary=() export=()
    for _ in 1 2 3; do
      main+=("$(timed_ms "$quorvelt" /U=NO)")
      summary+=("$(timed_ms "$report" summary --by month)")
      export+=("$(timed_ms "$report" export --csv)")
    done
    bytes=$("$report" export --csv | wc -c)
    rss_summary=$( { /usr/bin/time -f %M "$report" summary --by month >/dev/null; } 2>&1 | tail -1)
    rss_export=$( { /usr/bin/time -f %M "$report" export --csv >/dev/null; } 2>&1 | tail -1)
    printf '| %d nights x %d nodes | %d | %d | %d | %d | %d | %s | %s |\n' 2500 $((records / 2500)) \
      "$(( $(stat -c %s Quorvelt.Dat) / record_bytes ))" "$(printf '%s\n' "${main[@]}" | median)" \
      "$(printf '%s\n' "${summary[@]}" | median)" "$(printf '%s\n' "${export[@]}" | median)" \
      "$bytes" "$rss_summary" "$rss_export"
    cd "$work"
  done
fi

# quorvelt-report's reading commands beside `cat` of the same history, and
# its export beside writing as many bytes, on the three shapes in a tmpfs.
if [ -x "$report" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=$(mktemp -d /dev/shm/quorvelt-scale-XXXXXX)
  trap 'rm -rf "$work" "$memory"' EXIT
  make_shapes "$memory"
  median5() { local t=(); for _ in 1 2 3 4 5; do t+=("$(timed_ms "$@")"); done; printf '%s\n' "${t[@]}" | median; }
  echo
  echo "| shape (tmpfs) | cat ms | command | ms (median of 5) | ratio to cat |"
  echo "|---|---|---|---|---|"
  for shape in dense sparse board; do
    cd "$memory/$shape"
    cat_ms=$(median5 cat Quorvelt.Dat)
    for command in "summary --by month" "summary --by node" "summary --by day --all-nodes" \
      "chart --svg out.svg" "html out.html" "bulletin out.blt"; do
      # shellcheck disable=SC2086
      ms=$(median5 "$report" $command)
      printf '| %s | %d | %s | %d | %.2f |\n' "$shape" "$cat_ms" "$command" "$ms" \
        "$(awk -v a="$ms" -v b="$cat_ms" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    done
    export_ms=$(median5 sh -c "'$report' export --csv > out.csv")
    bytes=$(stat -c %s out.csv)
    write_ms=$(median5 sh -c "head -c $bytes /dev/zero > out.zero")
    printf '| %s | %d | export --csv (%d bytes; writing them: %d ms) | %d | %.2f of the writing |\n' \
      "$shape" "$cat_ms" "$bytes" "$write_ms" "$export_ms" \
      "$(awk -v a="$export_ms" -v b="$write_ms" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    rm -f out.csv out.zero out.svg out.html out.blt
    cd "$work"
  done
  rm -rf "$memory"
fi
