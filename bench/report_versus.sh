#!/usr/bin/env bash
# Two builds of quorvelt-report taking turns on the main run's three shapes of
# a long history in a tmpfs (row-dense: 4 nodes, 2,000,000 nights; row-sparse:
# 100 nodes, 100,000 nights; a real board's: 20 nodes over 30 years): each
# reading command's median wall time of five beside `cat` of the history, and
# its median processor time (perf's task clock, which a shared machine
# disturbs less); the export beside writing as many bytes. First checks that
# both builds write the same bytes for every command.
#
#   bench/report_versus.sh OLD_REPORT NEW_REPORT [MAKE_BOARD]
#   (MAKE_BOARD by default build/quorvelt-make-board)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1") new=$(realpath "$2")
make_board=$(realpath "${3:-$top/build/quorvelt-make-board}")
command -v perf >/dev/null || { echo "perf is needed (linux-perf)" >&2; exit 1; }
work=$(mktemp -d /dev/shm/quorvelt-report-versus-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$make_board" "$work/dense" --days 2000000 --nodes 4 --seed 1 >/dev/null
"$make_board" "$work/sparse" --days 100000 --nodes 100 --seed 2 >/dev/null
"$make_board" "$work/board" --days 10958 --nodes 20 --seed 3 >/dev/null

wall_us() {
  local s e
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  e=$(date +%s%N)
  echo $(((e - s) / 1000))
}
cpu_us() {
  perf stat -x, -e task-clock -o "$work/perf.txt" "$@" >/dev/null 2>&1 || true
  awk -F, '/task-clock/ { printf "%d\n", $1 * 1000 }' "$work/perf.txt"
}
median_ms() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

commands=("summary --by month" "summary --by node" "summary --by day --all-nodes"
  "chart --svg -" "html -" "bulletin -" "export --csv" "export --json")
echo "| shape | command | cat ms | old ms | new ms | old / cat | new / cat | old CPU ms | new CPU ms |"
echo "|---|---|---|---|---|---|---|---|---|"
for shape in dense sparse board; do
  cd "$work/$shape"
  cat Quorvelt.Dat >/dev/null
  cat_ms=$(for _ in 1 2 3 4 5; do wall_us cat Quorvelt.Dat; done | median_ms)
  for command in "${commands[@]}"; do
    read -ra args <<<"$command"
    "$old" "${args[@]}" >old.out 2>&1 || true
    "$new" "${args[@]}" >new.out 2>&1 || true
    cmp -s old.out new.out || echo "DIFFERENT BYTES: $shape: $command"
    rm -f old.out new.out
    walls_old=() walls_new=() cpus_old=() cpus_new=()
    for _ in 1 2 3 4 5; do
      walls_old+=("$(wall_us "$old" "${args[@]}")")
      walls_new+=("$(wall_us "$new" "${args[@]}")")
      cpus_old+=("$(cpu_us "$old" "${args[@]}")")
      cpus_new+=("$(cpu_us "$new" "${args[@]}")")
    done
    old_ms=$(printf '%s\n' "${walls_old[@]}" | median_ms)
    new_ms=$(printf '%s\n' "${walls_new[@]}" | median_ms)
    printf '| %s | `%s` | %s | %s | %s | %s | %s | %s | %s |\n' "$shape" "$command" "$cat_ms" \
      "$old_ms" "$new_ms" "$(ratio "$old_ms" "$cat_ms")" "$(ratio "$new_ms" "$cat_ms")" \
      "$(printf '%s\n' "${cpus_old[@]}" | median_ms)" "$(printf '%s\n' "${cpus_new[@]}" | median_ms)"
  done
  for format in csv json; do
    bytes=$("$new" export --$format | wc -c)
    write_ms=$(for _ in 1 2 3 4 5; do wall_us sh -c "head -c $bytes /dev/zero >out.zero"; done | median_ms)
    old_ms=$(for _ in 1 2 3 4 5; do wall_us sh -c "'$old' export --$format >out.txt"; done | median_ms)
    new_ms=$(for _ in 1 2 3 4 5; do wall_us sh -c "'$new' export --$format >out.txt"; done | median_ms)
    printf '| %s | `export --%s` to a file, beside writing its %s bytes (%s ms) | | %s | %s | %s | %s | | |\n' \
      "$shape" "$format" "$bytes" "$write_ms" "$old_ms" "$new_ms" "$(ratio "$old_ms" "$write_ms")" \
      "$(ratio "$new_ms" "$write_ms")"
    rm -f out.zero out.txt
  done
done
