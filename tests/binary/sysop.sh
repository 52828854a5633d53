#!/usr/bin/env bash
# Whole-binary cases of a sysop's own setup: a DOS configuration with drive
# letters, one saved with LF line ends, the opt-in exit status, and the
# board maker's command line.
#
#   sysop.sh CASE QUORVELT MAKE_BOARD
#   sysop.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-sysop-XXXXXX")
trap 'cd /; rm -rf "$scratch"' EXIT
cd "$scratch"

# run [ENV=VALUE...] [-- ARGS...]: one run in the current directory; its
# status is left in $status.
run() {
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  fake_clock "@1991-12-25 10:00:00 x500"
  env "${vars[@]}" "${fake[@]}" "$quorvelt" "$@" >screen.txt 2>&1 </dev/null
  status=$?
}
shown() { grep -qF -- "$1" screen.txt || fail "screen lacks '$1': $(cat screen.txt)"; }
size() { stat -c %s "$1" 2>/dev/null || echo missing; }

case "$case_name" in
  drive_letters)
    # C:\PCB\MAIN\PCBSTATS.DAT with C: mapped, found in any letter case; a
    # drive-relative name from the drive's root; an unmapped drive is 77.
    mkdir -p srv/pcb/main srv/pcb/gen board
    "$make_board" srv/pcb/main --days 3 --end 12-23-1991 >/dev/null
    mv srv/pcb/main/Quorvelt.Dat board/
    printf 'C:\\PCB\\MAIN\\PCBSTATS.DAT\r\nC:\\PCB\\GEN\\STATS.BLT\r\nDrives\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n' \
      >board/Quorvelt.cfg
    cd board
    before=$(size Quorvelt.Dat)
    run QUORVELT_DRIVE_C="$scratch/srv"
    shown " Stats Bulletin Created Successfully"
    [ -f ../srv/pcb/gen/STATS.BLT ] || fail "the bulletin is not in the mapped drive"
    [ "$(size Quorvelt.Dat)" -eq $((before + 60)) ] || fail "the history did not grow by a block"
    cp ../srv/pcb/main/PCBSTATS.DAT ../srv/PCBSTATS.DAT
    run QUORVELT_DRIVE_D="$scratch/srv" -- '/S=d:pcbstats.dat' '/B=D:\PCB\GEN\REL.BLT'
    shown " Stats Bulletin Created Successfully"
    [ -f ../srv/PCB/GEN/REL.BLT ] || [ -f ../srv/pcb/gen/REL.BLT ] || fail "no bulletin on D:"
    before=$(size Quorvelt.Dat)
    run
    shown "         Invalid drive spec"
    [ "$(size Quorvelt.Dat)" -eq "$before" ] || fail "the history changed"
    run QUORVELT_DRIVE_C="$scratch/srv" -- '/B=E:\STATS.BLT'
    shown "The Error Message is: Invalid drive spec"
    ;;
  drive_escapes)
    # DOS names never leave their drive: ".." stops at the mapped folder, a
    # rooted name is on the drive that holds the board's folder, and a
    # network name is refused. Each row: the bulletin named, the file that
    # must appear, the screen's last words.
    mkdir -p srv/PCB/MAIN srv/GEN srv/elsewhere elsewhere
    "$make_board" srv/PCB/MAIN --days 3 --end 12-23-1991 >/dev/null
    cd srv/PCB/MAIN
    rows=(
      'C:\PCB\..\..\elsewhere\X.BLT|../../elsewhere/X.BLT|Created Successfully'
      'c:..\..\..\GEN\C.BLT|../../GEN/C.BLT|Created Successfully'
      '\GEN\X12.BLT|../../GEN/X12.BLT|Created Successfully'
      '\..\..\GEN\UP.BLT|../../GEN/UP.BLT|Created Successfully'
      '..\..\..\..\GEN\R.BLT|../../GEN/R.BLT|Created Successfully'
      '\\server\share\X.BLT||The Error Message is: Network not installed'
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r name want text <<<"$row"
      before=$(find "$scratch/elsewhere" | sort)
      run QUORVELT_DRIVE_C="$scratch/srv" -- "/B=$name" /U=NO
      shown "$text"
      [ -z "$want" ] || [ -f "$want" ] || fail "$name: no $want"
      [ "$(find "$scratch/elsewhere" | sort)" = "$before" ] || fail "$name: wrote outside the drive"
    done
    # The statistics by a rooted name, and the history beside the board.
    run QUORVELT_DRIVE_C="$scratch/srv" -- '/S=\PCB\MAIN\PCBSTATS.DAT' '/B=\GEN\S.BLT'
    shown " Stats Bulletin Created Successfully"
    [ -f ../../GEN/S.BLT ] || fail "no bulletin from the rooted names"
    ;;
  lf_config)
    # The same seven lines saved with LF line ends read as with CR LF.
    "$make_board" . --days 3 --end 12-23-1991 >/dev/null
    run
    cp BLT/STATS.BLT crlf.blt
    rm Quorvelt.Dat
    "$make_board" . --days 3 --end 12-23-1991 --force >/dev/null
    tr -d '\r' <Quorvelt.cfg >lf.cfg && mv lf.cfg Quorvelt.cfg
    grep -q $'\r' Quorvelt.cfg && fail "the configuration still has CRs"
    run
    shown " Stats Bulletin Created Successfully"
    cmp -s BLT/STATS.BLT crlf.blt || fail "the bulletin differs from the CR LF one"
    ;;
  bom_config)
    # A configuration an editor on Windows saved with a UTF-8 byte-order mark
    # reads as the one without; a mark anywhere but at the start stays.
    "$make_board" . --days 3 --end 12-23-1991 >/dev/null
    run -- /U=NO
    cp BLT/STATS.BLT plain.blt
    { printf '\xef\xbb\xbf'; cat Quorvelt.cfg; } >bom.cfg && mv bom.cfg Quorvelt.cfg
    run -- /U=NO
    shown " Stats Bulletin Created Successfully"
    cmp -s BLT/STATS.BLT plain.blt || fail "the bulletin differs from the one without the mark"
    { printf 'PCBSTATS.DAT\r\n\xef\xbb\xbf'; tail -n +2 Quorvelt.cfg; } >mid.cfg
    run -- /C=mid.cfg /U=NO
    shown "The Error Message is: Path not found"
    ;;
  exit_status)
    # Always 0 unless QUORVELT_EXIT_STATUS=1: then 0 published, 1 not
    # published, 2 ended before publishing; help stays 0.
    "$make_board" . --days 3 --end 12-23-1991 >/dev/null
    check() {
      local want=$1
      shift
      run "$@"
      [ "$status" -eq "$want" ] || fail "$*: status $status, not $want"
    }
    check 0 -- /U=NO
    check 0 QUORVELT_EXIT_STATUS=1 -- /U=NO
    check 0 -- '/B=NODIR\X.BLT' /U=NO
    check 1 QUORVELT_EXIT_STATUS=1 -- '/B=NODIR\X.BLT' /U=NO
    check 0 -- /S=NONE.DAT
    check 2 QUORVELT_EXIT_STATUS=1 -- /S=NONE.DAT
    check 0 QUORVELT_EXIT_STATUS=0 -- /S=NONE.DAT
    check 0 QUORVELT_EXIT_STATUS=1 -- /?
    ;;
  make_board)
    # A usage text, unknown options named, and an existing board kept.
    "$make_board" --help >out.txt 2>&1 || fail "--help status $?"
    grep -q '^usage: quorvelt-make-board DIR' out.txt || fail "no usage: $(cat out.txt)"
    [ -e --help ] && fail "a board was made in '--help'"
    "$make_board" b --dayz 3 >out.txt 2>&1
    [ $? -eq 2 ] || fail "an unknown option did not give status 2"
    grep -q "unknown option '--dayz'" out.txt || fail "the option was not named: $(cat out.txt)"
    "$make_board" b --days 3 >/dev/null || fail "the board was not made"
    printf 'KEEP' >b/Quorvelt.Dat
    mv b/Quorvelt.cfg b/QUORVELT.CFG
    before=$(cat b/QUORVELT.CFG)
    "$make_board" b --days 3 >out.txt 2>&1
    [ $? -eq 1 ] || fail "an existing board was not refused"
    grep -q 'give --force' out.txt || fail "the refusal does not say how: $(cat out.txt)"
    [ "$(cat b/Quorvelt.Dat)" = KEEP ] || fail "the history was overwritten"
    [ "$(cat b/QUORVELT.CFG)" = "$before" ] || fail "the configuration was overwritten"
    "$make_board" b --days 3 --force >/dev/null || fail "--force did not make the board"
    [ "$(size b/Quorvelt.Dat)" -eq 180 ] || fail "--force left the history at $(size b/Quorvelt.Dat)"
    # Any number of nodes from 0 on: the whole board's record and one a node,
    # in the statistics file and in each day of the history; a board of no
    # nodes publishes like any other.
    for nodes in 0 1 3; do
      "$make_board" "n$nodes" --days 3 --nodes "$nodes" >out.txt 2>&1 ||
        fail "--nodes $nodes refused: $(cat out.txt)"
      [ "$(size "n$nodes/PCBSTATS.DAT")" -eq $(( (nodes + 1) * 77 )) ] ||
        fail "--nodes $nodes: PCBSTATS.DAT of $(size "n$nodes/PCBSTATS.DAT") bytes"
      [ "$(size "n$nodes/Quorvelt.Dat")" -eq $(( 3 * (nodes + 1) * 20 )) ] ||
        fail "--nodes $nodes: a history of $(size "n$nodes/Quorvelt.Dat") bytes"
    done
    (cd n0 && at "@1991-12-25 10:00:00" "$quorvelt" >screen.txt </dev/null)
    grep -q ' Stats Bulletin Created Successfully' n0/screen.txt ||
      fail "a board of no nodes: $(cat n0/screen.txt)"
    "$make_board" neg --days 3 --nodes -1 >out.txt 2>&1
    [ $? -eq 2 ] || fail "--nodes -1 did not give status 2"
    [ -e neg ] && fail "--nodes -1 made a board"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
