#!/usr/bin/env bash
# quorvelt-report on histories of 10^5 to 10^7 records: each command's
# median wall and processor time of five runs beside its floor (`cat` of the
# history and writing as many bytes as the command wrote), and each
# command's peak resident memory. The boards have 273 nodes and the whole board (274
# records a night) and end on 31 December 2079, the last day a history can
# hold, so 10^7 records are 36,496 nights from 1980 on.
#
#   bench/report.sh [BUILD_DIR] [MAX_POWER]     (default: build, 7)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
max_power=${2:-7}
"$top/tools/need-packages.sh" time
report=$build/quorvelt-report
make_board=$build/quorvelt-make-board
# A history record's bytes, from the one place the program has them.
record_bytes=$(sed -n 's/.*static constexpr int kSize = \([0-9]*\);.*/\1/p' "$top/src/stats/day_totals.h")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-report-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# cpu_us OUT COMMAND...: the command's processor time (user and system, from
# perf's task clock), which a loaded machine disturbs less than the wall's.
cpu_us() {
  local out=$1
  shift
  if ! command -v perf >/dev/null; then
    echo 0
    return
  fi
  perf stat -x, -e task-clock -o perf.txt "$@" >"$out" 2>/dev/null || true
  awk -F, '/task-clock/ { printf "%d\n", $1 * 1000 }' perf.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_us() { echo $(($(date +%s%N) / 1000)); }
# timed_us OUT COMMAND...: the command's wall time with its output in OUT.
timed_us() {
  local out=$1 s e
  shift
  s=$(now_us)
  "$@" >"$out" 2>/dev/null || true
  e=$(now_us)
  echo $((e - s))
}

commands=(
  "summary --by month"
  "summary --by day --all-nodes"
  "summary --by week --all-nodes --json"
  "export --csv"
  "export --json"
  "export --csv --node 7"
  "chart --png out.png"
  "chart --svg out.svg"
  "html out.html"
  "bulletin out.blt"
)

speed=$work/speed.md memory=$work/memory.md
{
  echo "| command | records | wall ms (median of 5) | floor ms | ratio | CPU ms | floor CPU ms | CPU ratio | output bytes |"
  echo "|---|---|---|---|---|---|---|---|---|"
} >"$speed"
{
  printf '| command |'
  for power in $(seq 5 "$max_power"); do printf ' 10^%d KiB |' "$power"; done
  printf ' 10^%d / 10^5 |\n|---|' "$max_power"
  for _ in $(seq 5 "$max_power"); do printf -- '---|'; done
  printf -- '---|\n'
} >"$memory"
declare -A rss
for power in $(seq 5 "$max_power"); do
  records=$((10 ** power))
  dir=$work/h$power
  "$make_board" "$dir" --days $(((records + 273) / 274)) --nodes 273 --seed "$power" \
    --end 12-31-2079 >/dev/null
  cd "$dir"
  cat Quorvelt.Dat >/dev/null  # in the page cache, as for every run after
  for command in "${commands[@]}"; do
    read -ra args <<<"$command"
    runs=() floors=() cpus=() cpu_floors=()
    "$report" "${args[@]}" >stdout.txt 2>/dev/null || true
    output=$(stat -c %s stdout.txt)
    for f in out.png out.svg out.html out.blt; do
      [ "$f" = "${args[-1]}" ] && output=$(stat -c %s "$f")
    done
    # The floor: reading the history once and writing as many bytes as the
    # command wrote.
    floor_command=(sh -c "cat Quorvelt.Dat >/dev/null && head -c $output /dev/zero >floor.out")
    for _ in 1 2 3 4 5; do
      cpus+=("$(cpu_us stdout.txt "$report" "${args[@]}")")
      runs+=("$(timed_us stdout.txt "$report" "${args[@]}")")
      floors+=("$(timed_us /dev/null "${floor_command[@]}")")
      cpu_floors+=("$(cpu_us /dev/null "${floor_command[@]}")")
    done
    run=$(printf '%s\n' "${runs[@]}" | median) floor=$(printf '%s\n' "${floors[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median) cpu_floor=$(printf '%s\n' "${cpu_floors[@]}" | median)
    printf '| `%s` | %d | %d | %d | %.2f | %.1f | %.1f | %.2f | %d |\n' "$command" \
      "$(($(stat -c %s Quorvelt.Dat) / record_bytes))" $((run / 1000)) $((floor / 1000)) \
      "$(awk -v a="$run" -v b="$floor" 'BEGIN { print a / b }')" \
      "$(awk -v a="$cpu" 'BEGIN { print a / 1000 }')" "$(awk -v a="$cpu_floor" 'BEGIN { print a / 1000 }')" \
      "$(awk -v a="$cpu" -v b="$cpu_floor" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$output" >>"$speed"
    /usr/bin/time -o rss.txt -f %M "$report" "${args[@]}" >/dev/null 2>&1 || true
    rss[$command,$power]=$(tail -1 rss.txt)
  done
  cd "$work"
  rm -rf "$dir"
done
for command in "${commands[@]}"; do
  printf '| `%s` |' "$command"
  for power in $(seq 5 "$max_power"); do printf ' %s |' "${rss[$command,$power]}"; done
  printf ' %.2f |\n' "$(awk -v a="${rss[$command,$max_power]}" -v b="${rss[$command,5]}" 'BEGIN { print a / b }')"
done >>"$memory"
echo "Reading speed:"
cat "$speed"
echo
echo "Peak resident memory (KiB):"
cat "$memory"
