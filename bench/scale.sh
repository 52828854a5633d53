#!/usr/bin/env bash
# Runs the whole program on generated boards of growing size and prints a
# table: median wall time of five runs (eleven in a tmpfs), peak resident
# memory, system calls, bytes written to a pseudo-terminal, and the I/O floor
# for the same work measured beside each run (reading the history and the
# statistics file once, writing a file of the bulletin's size, copying it once).
#
#   bench/scale.sh [BUILD_DIR] [MAX_HISTORY_POWER]     (default: build, 7)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
max_power=${2:-7}
"$top/tools/need-packages.sh" time strace bsdutils
quorvelt=$build/quorvelt
make_board=$build/quorvelt-make-board
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
timed_ms() { local s e; s=$(now_ms); "$@" >/dev/null 2>&1; e=$(now_ms); echo $((e - s)); }

row() {  # label board_dir [pairs]
  # Each run is paired with a measure of the floor right after it, and the
  # ratios are the medians of the pairs' ratios, so a busy moment of a
  # shared machine weighs on both sides of a pair alike.
  local label=$1 dir=$2 pairs=${3:-5} runs=() floors=() synced=() ratios=() synced_ratios=()
  cd "$dir"
  for _ in $(seq "$pairs"); do
    local run bulletin_size a b c d
    run=$(timed_ms "$quorvelt" /U=NO)
    bulletin_size=$(stat -c %s BLT/STATS.BLT)
    a=$(timed_ms cat Quorvelt.Dat PCBSTATS.DAT)
    b=$(timed_ms sh -c "head -c $bulletin_size /dev/zero > floor.tmp")
    c=$(timed_ms cp floor.tmp floor.copy)
    # The program also makes the new bulletin durable before it renames it.
    d=$(timed_ms sync floor.copy)
    rm -f floor.tmp floor.copy
    runs+=("$run")
    floors+=($((a + b + c)))
    synced+=($((a + b + c + d)))
    ratios+=("$(awk -v w="$run" -v f=$((a + b + c)) 'BEGIN { print (f > 0 ? w / f : 0) }')")
    synced_ratios+=("$(awk -v w="$run" -v f=$((a + b + c + d)) 'BEGIN { print (f > 0 ? w / f : 0) }')")
  done
  local wall floor floor_synced ratio ratio_synced rss calls pty records
  wall=$(printf '%s\n' "${runs[@]}" | median)
  floor=$(printf '%s\n' "${floors[@]}" | median)
  floor_synced=$(printf '%s\n' "${synced[@]}" | median)
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  ratio_synced=$(printf '%s\n' "${synced_ratios[@]}" | median)
  rss=$( { /usr/bin/time -f %M "$quorvelt" /U=NO >/dev/null; } 2>&1 | tail -1)
  strace -f -c -o strace.txt "$quorvelt" /U=NO >/dev/null
  calls=$(awk '/total$/ { print $4 }' strace.txt)
  pty=$(script -q -c "$quorvelt /U=NO" /dev/null </dev/null | wc -c)
  records=$(( $(stat -c %s Quorvelt.Dat) / 20 ))
  printf '| %s | %d | %d | %d | %.2f | %d | %.2f | %d | %d | %.4f | %d |\n' "$label" "$records" \
    "$wall" "$floor" "$ratio" "$floor_synced" "$ratio_synced" "$rss" "$calls" \
    "$(awk -v c="$calls" -v r="$records" 'BEGIN { print c * 1000 / r }')" "$pty"
  cd "$work"
}

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), /tmp on $(df -T "$work" | awk 'NR == 2 { print $2 }')"
echo
echo "| board | history records | wall ms (median) | I/O floor ms | ratio (median of pairs) | floor with fsync ms | ratio | peak RSS KiB | system calls | calls per 1,000 records | bytes to the pty |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for power in $(seq 3 "$max_power"); do
  records=$((10 ** power))
  "$make_board" "$work/h$power" --days $((records / 5)) --nodes 4 --seed "$power" >/dev/null
  row "history 10^$power" "$work/h$power"
done
for power in 2 3 4 5; do
  records=$((10 ** power))
  "$make_board" "$work/s$power" --days 1 --nodes $((records - 1)) --seed "$power" >/dev/null
  row "PCBSTATS.DAT 10^$power" "$work/s$power"
done
# The in-memory floor: the same boards in a tmpfs, where no disk hides the
# run's own cost behind the write-back.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=$(mktemp -d /dev/shm/quorvelt-scale-XXXXXX)
  trap 'rm -rf "$work" "$memory"' EXIT
  for power in 3 "$max_power"; do
    records=$((10 ** power))
    "$make_board" "$memory/h$power" --days $((records / 5)) --nodes 4 --seed "$power" >/dev/null
    row "history 10^$power, tmpfs" "$memory/h$power" 11
    rm -rf "$memory/h$power"
  done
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
      "$(( $(stat -c %s Quorvelt.Dat) / 20 ))" "$(printf '%s\n' "${main[@]}" | median)" \
      "$(printf '%s\n' "${summary[@]}" | median)" "$(printf '%s\n' "${export[@]}" | median)" \
      "$bytes" "$rss_summary" "$rss_export"
    cd "$work"
  done
fi
