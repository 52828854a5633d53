#!/usr/bin/env bash
# quorvelt-report against its targets on the main run's three shapes of a
# long history, in a tmpfs (row-dense: 4 nodes, 2,000,000 nights; row-sparse:
# 100 nodes, 100,000 nights; a real board's: 20 nodes over 30 years): every
# reading command beside `cat` of the history, each export written to a file
# beside writing as many bytes (quorvelt_report_floor write). Two builds take
# turns with the floors in every round (quorvelt_report_floor rounds), and
# each figure is the median of the rounds: wall ms, processor ms, and the
# median of the rounds' ratios to the floor. First checks that both builds
# write the same bytes, messages and status for every command. The load
# average is printed before and after: the machine may be shared.
#
# Fair floors beside them: an export to a file against reading the history
# and writing its bytes in one process, `summary --by day --all-nodes`
# against reading the history and making its bytes (quorvelt_report_floor
# read-write and read-make).
#
#   bench/report_targets.sh OLD_REPORT NEW_REPORT [ROUNDS] [BUILD_DIR]
#   (the boards in $QUORVELT_BENCH_DIR, by default /dev/shm)
#   (ROUNDS by default 7; BUILD_DIR, with quorvelt-make-board and
#   bench/quorvelt_report_floor, by default build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1") new=$(realpath "$2")
rounds=${3:-7}
build=$(realpath "${4:-$top/build}")
floor=$build/bench/quorvelt_report_floor
work=$(mktemp -d "${QUORVELT_BENCH_DIR:-/dev/shm}/quorvelt-report-targets-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/quorvelt-make-board" "$work/dense" --days 2000000 --nodes 4 --seed 1 >/dev/null
"$build/quorvelt-make-board" "$work/sparse" --days 100000 --nodes 100 --seed 2 >/dev/null
"$build/quorvelt-make-board" "$work/board" --days 10958 --nodes 20 --seed 3 >/dev/null

reading=("summary --by month" "summary --by node" "summary --by day --all-nodes"
  "chart --svg -" "html -" "bulletin -")
exports=("export --csv" "export --json")
for shape in dense sparse board; do
  cd "$work/$shape"
  list=$work/$shape.list
  printf 'cat\t-\t%s Quorvelt.Dat\n' "$(command -v cat)" >"$list"
  for command in "${reading[@]}" "${exports[@]}"; do
    read -ra args <<<"$command"
    "$old" "${args[@]}" >old.out 2>&1 && o=0 || o=$?
    "$new" "${args[@]}" >new.out 2>&1 && n=0 || n=$?
    cmp -s old.out new.out && [ "$o" = "$n" ] || echo "DIFFERENT BYTES: $shape: $command" >&2
    rm -f old.out new.out
    printf 'old %s\t-\t%s %s\n' "$command" "$old" "$command" >>"$list"
    printf 'new %s\t-\t%s %s\n' "$command" "$new" "$command" >>"$list"
  done
  # The fair floor of a command that writes several times the history: the
  # history read and its bytes made and written, in one process.
  day_bytes=$("$new" summary --by day --all-nodes | wc -c)
  printf 'make summary --by day --all-nodes\t-\t%s read-make %s/Quorvelt.Dat %s\n' "$floor" "$PWD" "$day_bytes" >>"$list"
  echo "summary --by day --all-nodes $day_bytes" >>"$work/$shape.bytes"
  for command in "${exports[@]}"; do
    bytes=$("$new" $command | wc -c)
    # An export's fair floor: the history read and its bytes written, in one process.
    printf 'readwrite %s\t%s/out.zero\t%s read-write %s/Quorvelt.Dat %s %s/out.zero\n' "$command" "$PWD" "$floor" "$PWD" "$bytes" "$PWD" >>"$list"
    # Its file removed before each run, as the exports' are: no run frees the last one's pages.
    printf 'write %s\t%s/out.zero\t%s write %s %s/out.zero\n' "$command" "$PWD" "$floor" "$bytes" "$PWD" >>"$list"
    printf 'old %s > file\t%s/out.txt\t%s %s\n' "$command" "$PWD" "$old" "$command" >>"$list"
    printf 'new %s > file\t%s/out.txt\t%s %s\n' "$command" "$PWD" "$new" "$command" >>"$list"
    echo "$command $bytes" >>"$work/$shape.bytes"
  done
done

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(date -u +%H:%M:%S) UTC)"
for shape in dense sparse board; do
  cd "$work/$shape"
  "$floor" rounds "$rounds" "$work/$shape.list" >"$work/$shape.tsv"
  rm -f out.txt out.zero
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg) ($(date -u +%H:%M:%S) UTC)"

# The median of each label's wall and processor ms, and of its rounds'
# ratios to the floor of the same round: `cat` for a reading command, the
# write of its bytes for an export to a file.
echo
echo "| shape | command | floor | floor ms | old ms | new ms | old / floor | new / floor | old CPU ms | new CPU ms |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for shape in dense sparse board; do
  awk -F'\t' -v shape="$shape" -v bytes_file="$work/$shape.bytes" '
    function median(list, n,   i, j, t, v) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
      }
      return v[int((n + 1) / 2)]
    }
    BEGIN {
      while ((getline line < bytes_file) > 0) {
        n = split(line, p, " "); key = p[1]
        for (i = 2; i < n; i++) key = key " " p[i]
        bytes[key] = p[n]
      }
    }
    { wall[$1, $2] = $3; cpu[$1, $2] = $4; rounds[$1] = 1; if (!($2 in seen)) { seen[$2] = 1; order[++labels] = $2 } }
    END {
      for (i = 1; i <= labels; i++) {
        label = order[i]
        if (label !~ /^new /) continue
        command = substr(label, 5)
        to_file = command ~ / > file$/
        base = to_file ? substr(command, 1, length(command) - 7) : command
        ref = to_file ? "write " base : "cat"
        ws = ""; wo = ""; wn = ""; ro = ""; rn = ""; co = ""; cn = ""
        for (r in rounds) {
          ws = ws " " wall[r, ref]; wo = wo " " wall[r, "old " command]; wn = wn " " wall[r, label]
          ro = ro " " wall[r, "old " command] / wall[r, ref]; rn = rn " " wall[r, label] / wall[r, ref]
          co = co " " cpu[r, "old " command]; cn = cn " " cpu[r, label]
        }
        floor_name = to_file ? "writing " bytes[base] " bytes" : "`cat`"
        printf "| %s | `%s` | %s | %.1f | %.1f | %.1f | %.2f | %.2f | %.1f | %.1f |\n", shape, command,
          floor_name, median(ws), median(wo), median(wn), median(ro), median(rn), median(co), median(cn)
        if (!to_file) continue
        # An export reads the history too: beside `cat` and the write together.
        ws = ""; ro = ""; rn = ""
        for (r in rounds) {
          both = wall[r, "cat"] + wall[r, ref]
          ws = ws " " both; ro = ro " " wall[r, "old " command] / both; rn = rn " " wall[r, label] / both
        }
        printf "| %s | `%s` | `cat` and writing its bytes | %.1f | %.1f | %.1f | %.2f | %.2f | | |\n", shape,
          command, median(ws), median(wo), median(wn), median(ro), median(rn)
        fair = "readwrite " base
        ws = ""; ro = ""; rn = ""
        for (r in rounds) {
          ws = ws " " wall[r, fair]; ro = ro " " wall[r, "old " command] / wall[r, fair]
          rn = rn " " wall[r, label] / wall[r, fair]
        }
        printf "| %s | `%s` | reading the history and writing its bytes, one process | %.1f | %.1f | %.1f | %.2f | %.2f | | |\n",
          shape, command, median(ws), median(wo), median(wn), median(ro), median(rn)
      }
      # Against the fair floor of a command that makes more text than it reads.
      command = "summary --by day --all-nodes"
      if (("make " command) in seen) {
        ws = ""; wo = ""; wn = ""; ro = ""; rn = ""
        for (r in rounds) {
          ws = ws " " wall[r, "make " command]; wo = wo " " wall[r, "old " command]; wn = wn " " wall[r, "new " command]
          ro = ro " " wall[r, "old " command] / wall[r, "make " command]
          rn = rn " " wall[r, "new " command] / wall[r, "make " command]
        }
        printf "| %s | `%s` | reading the history and making its %s bytes, one process | %.1f | %.1f | %.1f | %.2f | %.2f | | |\n",
          shape, command, bytes[command], median(ws), median(wo), median(wn), median(ro), median(rn)
      }
    }' "$work/$shape.tsv"
done
