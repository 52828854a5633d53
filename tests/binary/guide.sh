#!/usr/bin/env bash
# The operator guide's claims, each tried once on the real programs: the
# trial run, a doubled night and its undo, blanks at the ends of the
# configuration's lines, PCBSTATS.DAT's layout, a retried copy's last line.
#
#   guide.sh CASE QUORVELT QUORVELT_HISTORY MAKE_BOARD HOLD_LOCK
#   guide.sh --list
set -uo pipefail
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") tool=$(realpath "$3") make_board=$(realpath "$4")
hold_lock=$(realpath "$5")
in_scratch guide

# run [ARGS...]: a run on the morning of 21 December 1991 (report day 12/20).
run() {
  at "@1991-12-21 07:00:00 x500" "$quorvelt" "$@" >screen.txt 2>err.txt </dev/null
}

case "$case_name" in
  moving_over)
    # A history the DOS program kept up to 12/20: the trial with /U=NO
    # records nothing; a trial without it, or `quorvelt -?`, doubles 12/20,
    # and drop-last-run gives the history back byte for byte. Two nodes add
    # three records (60 bytes) a night.
    "$make_board" . --days 5 --nodes 2 --end 12-20-1991 >/dev/null
    cp Quorvelt.Dat dos.dat
    run /U=NO
    shown " Stats Bulletin Created Successfully"
    cmp -s Quorvelt.Dat dos.dat || fail "the trial with /U=NO changed the history"
    for trial in "" "-?"; do
      # shellcheck disable=SC2086
      run $trial
      [ "$(stat -c %s Quorvelt.Dat)" -eq $(($(stat -c %s dos.dat) + 60)) ] ||
        fail "'quorvelt $trial' added $(($(stat -c %s Quorvelt.Dat) - $(stat -c %s dos.dat))) bytes, not 60"
      "$tool" check >out.txt
      [ $? -eq 1 ] && grep -q "1991-12-20 again.*a doubled night" out.txt ||
        fail "check after 'quorvelt $trial': $(cat out.txt)"
      "$tool" drop-last-run >out.txt || fail "drop-last-run: $(cat out.txt)"
      cmp -s Quorvelt.Dat dos.dat || fail "drop-last-run did not give the history back"
    done
    # A new board: /U=NO has no history to read.
    mkdir new && cd new
    "$make_board" . --days 3 --no-history >/dev/null
    run /U=NO
    shown "Error: Quorvelt.Dat File not found"
    ;;
  catch_up)
    # The timer's catch-up: a run the morning after a missed 00:05 records
    # last night; one only after the next midnight leaves a night missing,
    # which check shows; a run by hand after the timer's doubles the night.
    "$make_board" . --days 3 --end 12-20-1991 >/dev/null
    at "@1991-12-22 08:00:00 x500" "$quorvelt" >screen.txt 2>&1 </dev/null
    "$tool" check >out.txt || fail "after a same-morning catch-up: $(cat out.txt)"
    at "@1991-12-24 08:00:00 x500" "$quorvelt" >screen.txt 2>&1 </dev/null
    "$tool" check >out.txt
    grep -qx "before record 13: 1 night missing between 1991-12-21 and 1991-12-23" out.txt ||
      fail "a late catch-up: $(cat out.txt)"
    at "@1991-12-25 00:05:00 x500" "$quorvelt" >screen.txt 2>&1 </dev/null
    at "@1991-12-25 09:30:00 x500" "$quorvelt" >screen.txt 2>&1 </dev/null
    "$tool" check >out.txt
    grep -q "1991-12-24 again, first recorded by records 16-18: a doubled night" out.txt ||
      fail "a run by hand after the timer's: $(cat out.txt)"
    ;;
  trailing_blanks)
    # "GREENBAR " is no style: SINGLE. A blank after the statistics path: File not found.
    "$make_board" . --days 3 --end 12-20-1991 >/dev/null
    cp Quorvelt.Dat dos.dat
    sed -i '7s/.*/GREENBAR\r/' Quorvelt.cfg
    run /U=NO
    cp BLT/STATS.BLT greenbar.blt
    sed -i '7s/.*/SINGLE\r/' Quorvelt.cfg
    run /U=NO
    cp BLT/STATS.BLT single.blt
    cmp -s greenbar.blt single.blt && fail "GREENBAR gave the single style"
    sed -i '7s/.*/GREENBAR \r/' Quorvelt.cfg
    run /U=NO
    cmp -s BLT/STATS.BLT single.blt || fail "'GREENBAR ' did not give the single style"
    sed -i '1s/\r$/ \r/' Quorvelt.cfg
    run /U=NO
    shown "File not found"
    ;;
  pcbstats_layout)
    # Counters at offsets 60, 64, 68 and 72 of a 77-byte record in use (a
    # "(" in its first 54 bytes) become the history's messages, calls,
    # uploads and downloads, at offsets 4, 8, 12 and 16; a record without
    # "(" is not in use.
    "$make_board" . --days 1 --end 12-19-1991 >/dev/null
    rm Quorvelt.Dat
    record() {  # record TEXT MESSAGES CALLS UPLOADS DOWNLOADS
      printf '%-54s' "$1"
      printf 'XXXXXX'
      le32 "$2"; le32 "$3"; le32 "$4"; le32 "$5"
      printf 'Z'
    }
    { record "SYSOP (HOME)" 1001 1002 1003 1004; record "NOBODY" 9 9 9 9
      record "JOE (RENO, NV)" 70000 2 3 4; } >PCBSTATS.DAT
    [ "$(stat -c %s PCBSTATS.DAT)" -eq 231 ] || fail "the fixture is not three records"
    run
    shown " Stats Bulletin Created Successfully"
    # Node 2 (record 3) first, node 0 last; no entry for record 2.
    [ "$(od -An -tu2 -N4 Quorvelt.Dat | tr -s ' ')" = " 2 $(od -An -tu2 -j22 -N2 Quorvelt.Dat | tr -d ' ')" ] ||
      fail "first record: $(od -An -tu2 -N4 Quorvelt.Dat)"
    [ "$(stat -c %s Quorvelt.Dat)" -eq 40 ] || fail "history of $(stat -c %s Quorvelt.Dat) bytes, not 2 records"
    [ "$(od -An -td4 -j4 -N16 Quorvelt.Dat | tr -s ' ')" = " 70000 2 3 4" ] ||
      fail "node 2: $(od -An -td4 -j4 -N16 Quorvelt.Dat)"
    [ "$(od -An -td4 -j24 -N16 Quorvelt.Dat | tr -s ' ')" = " 1001 1002 1003 1004" ] ||
      fail "node 0: $(od -An -td4 -j24 -N16 Quorvelt.Dat)"
    [ "$(od -An -tu2 -j20 -N2 Quorvelt.Dat | tr -d ' ')" = 0 ] || fail "the last record is not node 0"
    ;;
  retried_copy)
    # The board holds the bulletin through the first attempt: the success
    # line of the second is written over the wait display's row.
    need strace
    "$make_board" . --days 3 --end 12-20-1991 >/dev/null
    printf 'old bulletin\r\n' >BLT/STATS.BLT
    coproc LOCK { exec "$hold_lock" BLT/STATS.BLT; }
    read -r _ <&"${LOCK[0]}"
    mkfifo trace.fifo
    fake_clock "@1991-12-21 07:00:00 x10"
    # The run's first pause is the wait after the failed attempt: then the lock goes.
    strace -f -qq -e trace=clock_nanosleep,nanosleep -o trace.fifo "${fake[@]}" "$quorvelt" \
      >screen.txt 2>err.txt </dev/null &
    run_pid=$!
    # Held open to the end, so the tracer never writes into a closed pipe.
    exec {trace}<trace.fifo
    read -r _ <&"$trace"
    exec {LOCK[1]}>&-
    cat <&"$trace" >/dev/null &
    wait "$run_pid"
    exec {trace}<&-
    [ "$(tail -n 2 screen.txt)" = "Error Writing Stats Bulletin File
 Stats Bulletin Created Successfullypt  .... 5 .... 10.... 15" ] || fail "the screen ends: $(tail -n 3 screen.txt)"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
