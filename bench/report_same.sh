#!/usr/bin/env bash
# Two builds of quorvelt-report give the same bytes: every command line below
# (each summary period and format, --all-nodes, --node, ranges, --top, both
# exports, both pictures, the page, the bulletin with and without --records)
# on each board folder given, comparing standard output, standard error, the
# exit status and the file written. Prints one line a difference, and the
# count of lines compared.
#   bench/report_same.sh OLD_REPORT NEW_REPORT BOARD_DIR...
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2")
shift 2
commands=(
  "summary" "summary --by day" "summary --by week" "summary --by month --json"
  "summary --by year --csv" "summary --by node" "summary --by node --json" "summary --by node --csv"
  "summary --by day --all-nodes" "summary --by week --all-nodes --json"
  "summary --by month --all-nodes --csv" "summary --node 1 --top 7 --from 2001-02-03 --to 2003-04-05"
  "summary --by month --node 2 --json --top 3" "export --csv" "export --json"
  "export --csv --node 1 --from 2002-01-01" "export --json --node 3 --to 2001-12-31"
  "chart --svg OUT" "chart --png OUT" "chart --png OUT --by month --what calls,uploads"
  "chart --svg OUT --node 1 --days 400" "html OUT" "html OUT --node 2 --by week"
  "bulletin OUT" "bulletin OUT --records" "bulletin OUT --records --days 30 --node 1"
  "summary --by day --all-nodes --json --from 2070-01-01 --to 2070-03-31"
  "summary --by day --node 3 --csv" "summary --by week --all-nodes"
  "summary --node 999" "chart --png OUT --node 999"
)
compared=0 different=0
boards=()
for board in "$@"; do boards+=("$(realpath "$board")"); done  # each entered in turn
for board in "${boards[@]}"; do
  cd "$board" || exit 1
  for command in "${commands[@]}"; do
    read -ra args <<<"$command"
    o_args=("${args[@]//OUT/same.old}") n_args=("${args[@]//OUT/same.new}")
    "$old" "${o_args[@]}" >same.old.out 2>same.old.err && o=0 || o=$?
    "$new" "${n_args[@]}" >same.new.out 2>same.new.err && n=0 || n=$?
    if ! cmp -s same.old.out same.new.out || ! cmp -s same.old.err same.new.err || [ "$o" != "$n" ] ||
      { [ -e same.old ] && ! cmp -s same.old same.new; } || { [ -e same.new ] && [ ! -e same.old ]; }; then
      echo "DIFFERENT: $board: $command (status $o, $n)"
      different=$((different + 1))
    fi
    compared=$((compared + 1))
    rm -f same.old same.new same.old.out same.new.out same.old.err same.new.err
  done
done
echo "$compared command lines compared, $different different"
[ "$different" -eq 0 ]
