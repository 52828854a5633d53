#!/usr/bin/env bash
# quorvelt-report's output files, each command's alike: never one of the
# board's files, replaced whole by the bulletin's rules or not at all, "-"
# for standard output, and a history too large to read said so.
#   outputs.sh CASE QUORVELT_REPORT MAKE_BOARD HOLD_LOCK
#   outputs.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock; the output cases.
source "$(dirname "$0")/../lib/common.sh"
source "$(dirname "$0")/../lib/outputs.sh"
case_name=$1
report=$(realpath "$2") make_board=$(realpath "$3") hold_lock=$(realpath "$4")
in_scratch report-outputs
"$make_board" board --days 40 --nodes 2 --seed 17 --end 12-21-2026 >/dev/null
cd board

# Every command that writes a file, its output as @OUT.
commands=("bulletin @OUT" "chart --png @OUT" "chart --svg @OUT" "html @OUT")

case "$case_name" in
  refusals)
    refused_outputs "$hold_lock" Quorvelt.Dat
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086 # the command's words
      refusals_case "$report" $command --days 10
    done
    for expected in 'QUORVELT.DAT: Access denied' 'pcbstats.dat: Access denied' \
      'ro.out: Read-only conflict' 'locked.out: Sharing conflict' 'fifo.out: Access denied'; do
      run_output "${expected%%:*}" "$report" html @OUT
      grep -qx "quorvelt-report: $expected" err.txt || fail "html onto ${expected%%:*}: $(cat err.txt)"
    done
    release_lock
    # A history named on the command line is an input too; the board's stays the board's.
    cp Quorvelt.Dat OTHER.DAT
    for target in other.dat Quorvelt.Dat; do
      before=$(snapshot)
      run_output "$target" "$report" --history OTHER.DAT chart --svg @OUT
      [ "$status" -eq 1 ] && [ "$(snapshot)" = "$before" ] || fail "--history OTHER.DAT onto $target"
    done
    ;;
  kinds_and_owners)
    need_root
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086
      kinds_case "$report" $command
      # shellcheck disable=SC2086
      shared_folder_case "$report" $command
    done
    ;;
  root_in_board)
    # Run by root in a board another user owns, the report works as that user.
    need_root
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086
      root_in_board_case "$scratch/board" "$report" $command
    done
    ;;
  full_disk)
    need_root
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086
      full_disk_case "$report" $command
    done
    ;;
  standard_output)
    # "-" is standard output, byte for byte what the file gets; no file named "-".
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086
      run_output file.out "$report" $command
      # shellcheck disable=SC2086
      run_output - "$report" $command
      [ "$status" -eq 0 ] || fail "$command to standard output: status $status"
      cmp -s out.txt file.out || fail "$command to standard output is not the file's bytes"
      [ -e ./- ] && fail "$command wrote a file named -"
    done
    # Standard input and output closed: said, and no file takes the text.
    for command in "export --csv" "summary --by day" "chart --svg -" "html -"; do
      # shellcheck disable=SC2086
      timeout 60 "$report" $command <&- >&- 2>err.txt
      status=$?
      [ "$status" -eq 1 ] || fail "$command with standard output closed: status $status"
      grep -qx 'quorvelt-report: standard output: Bad file descriptor' err.txt ||
        fail "$command with standard output closed: $(cat err.txt)"
    done
    # The system's reason when standard output cannot take it.
    need_root
    mknod full.dev c 1 7
    for command in "export --csv" "summary --by day" "chart --png -"; do
      # shellcheck disable=SC2086
      timeout 60 "$report" $command >full.dev 2>err.txt
      status=$?
      [ "$status" -eq 1 ] || fail "$command onto a full device: status $status"
      grep -qx 'quorvelt-report: standard output: No space left on device' err.txt ||
        fail "$command onto a full device: $(cat err.txt)"
    done
    # A reader that goes away ends the report quietly, as SIGPIPE would.
    "$make_board" "$scratch/long" --days 20000 --nodes 3 --end 12-21-2026 --force >/dev/null
    for command in "export --csv" "export --json" "summary --by day --all-nodes"; do
      # shellcheck disable=SC2086
      ends_by_sigpipe "$report" --history "$scratch/long/Quorvelt.Dat" $command ||
        fail "$command into a closed pipe"
    done
    ;;
  swept_meanwhile)
    # Two outputs begun at once in one folder (two nightly jobs): the second's
    # sweep of killed runs' temporaries leaves the first's fresh one, which is
    # locked before anything else is done with it. The first is held by
    # strace at its first call after making its temporary while the second runs.
    need strace
    for first in bulletin html; do
      rm -f a.out b.out
      stopped_at fchmod "$report" "$first" a.out --days 10 >out.txt 2>err.txt
      [ -n "$stopped" ] || fail "$first: never stopped"
      timeout 60 "$report" chart --svg b.out --days 10 >/dev/null 2>&1 || fail "$first: the second output failed"
      kill -CONT "$stopped"
      wait "$traced" || fail "$first beside another output: status $?: $(cat err.txt)"
      [ -s a.out ] && [ -s b.out ] || fail "$first beside another output: $(ls -a)"
      ls -A | grep -q '^\.quorvelt-' && fail "$first: temporaries left: $(ls -A)"
    done
    ;;
  huge_history)
    # Past what the record offsets address (sparse files): said so, nothing written.
    for size in 2147483648 3221225472; do
      truncate -s "$size" HUGE.DAT
      for command in "summary" "export --csv" "bulletin new.out" "chart --png new.out" \
        "chart --svg new.out" "html new.out"; do
        # shellcheck disable=SC2086
        run_output new.out "$report" --history HUGE.DAT $command
        [ "$status" -eq 1 ] || fail "$command on $size bytes: status $status"
        grep -qx 'quorvelt-report: HUGE.DAT: history too large' err.txt ||
          fail "$command on $size bytes: $(cat err.txt)"
        [ -e new.out ] && fail "$command on $size bytes wrote a file"
        [ -s out.txt ] && fail "$command on $size bytes wrote to standard output"
      done
    done
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
