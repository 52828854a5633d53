#!/usr/bin/env bash
# Whole-binary cases of a sysop's own setup: a DOS configuration with drive
# letters, one saved with LF line ends, the opt-in exit status, and the
# board maker's command line.
#
#   sysop.sh CASE QUORVELT MAKE_BOARD HOLD_LOCK
#   sysop.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3") hold_lock=$(realpath "$4")
in_scratch sysop

# run [ENV=VALUE...] [-- ARGS...]: one run in the current directory; its
# status is left in $status.
run() {
  quorvelt_at "@1991-12-25 10:00:00 x500" "$@" >screen.txt 2>&1
  status=$?
}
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
      'C:\PCB\..\..\elsewhere\X.BLT|../../elsewhere/X.BLT|Stats Bulletin Created Successfully'
      'c:..\..\..\GEN\C.BLT|../../GEN/C.BLT|Stats Bulletin Created Successfully'
      '\GEN\X12.BLT|../../GEN/X12.BLT|Stats Bulletin Created Successfully'
      '\..\..\GEN\UP.BLT|../../GEN/UP.BLT|Stats Bulletin Created Successfully'
      '..\..\..\..\GEN\R.BLT|../../GEN/R.BLT|Stats Bulletin Created Successfully'
      '\\server\share\X.BLT||The Error Message is: Network not installed'
    )
    # The drive's folder as it is on disk, and in another letter case.
    for drive in "$scratch/srv" "$scratch/SRV"; do
      for row in "${rows[@]}"; do
        IFS='|' read -r name want text <<<"$row"
        [ -z "$want" ] || rm -f "$want"
        before=$(find "$scratch/elsewhere" | sort)
        run QUORVELT_DRIVE_C="$drive" -- "/B=$name" /U=NO
        shown "$text"
        [ -z "$want" ] || [ -f "$want" ] || fail "$name on $drive: no $want"
        [ "$(find "$scratch/elsewhere" | sort)" = "$before" ] ||
          fail "$name on $drive: wrote outside the drive"
      done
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
  make_board_values)
    # A value that is no number, no day or too large: status 2 naming it, nothing made.
    bad() {
      local text=$1
      shift
      timeout 20 "$make_board" b "$@" >out.txt 2>&1
      local got=$?
      [ "$got" -eq 2 ] || fail "$*: status $got, not 2"
      grep -qF -- "$text" out.txt || fail "$*: '$(cat out.txt)' does not say '$text'"
      grep -q 'terminate called\|Aborted\|runtime error' out.txt && fail "$*: crashed"
      [ -e b ] && fail "$*: a board was made"
    }
    bad "--days takes 0 to 107374182, not 'abc'" --days abc
    bad "not '-3'" --days -3
    bad "not '3x'" --days 3x
    bad "--end takes a day MM-DD-YYYY from 1980 to 2079, not '99-99-9999'" --end 99-99-9999
    bad "not '02-30-2026'" --end 02-30-2026
    bad "not '12-24-1979'" --end 12-24-1979
    bad "not '1-2-2026'" --end 1-2-2026
    bad "--nodes takes 0 to 65535, not '65536'" --nodes 65536
    bad "not '99999999999999'" --nodes 99999999999999
    bad "--seed takes 0 to 4294967295, not 'x'" --seed x
    bad "option '--end' needs a value" --end
    # The history within the 2 GiB quorvelt can address; the most nodes it reads.
    bad "a history of 53687092 days of 2 records would pass the 2 GiB" --days 53687092 --nodes 1
    bad "a history of 107374182 days of 2 records" --nodes 1 --days 107374182
    timeout 60 "$make_board" edge --days 1 --nodes 65535 --no-history >out.txt 2>&1 ||
      fail "65535 nodes: $(cat out.txt)"
    [ "$(size edge/PCBSTATS.DAT)" -eq $((65536 * 77)) ] || fail "65535 nodes: $(size edge/PCBSTATS.DAT)"
    timeout 20 "$make_board" --version >out.txt 2>&1 || fail "--version: status $?"
    [ "$(cat out.txt)" = "quorvelt-make-board $QUORVELT_VERSION" ] || fail "version: $(cat out.txt)"
    # What it was asked to tell, onto a standard output that cannot take it, fails.
    if [ "$(id -u)" -eq 0 ]; then
      mknod full.dev c 1 7
      for option in --version --help; do
        timeout 20 "$make_board" "$option" >full.dev 2>err.txt
        status=$?
        [ "$status" -eq 1 ] || fail "$option onto a full device: status $status"
        grep -qx 'quorvelt-make-board: standard output: No space left on device' err.txt ||
          fail "$option onto a full device: $(cat err.txt)"
      done
    fi
    timeout 20 "$make_board" leap --days 2 --end 02-29-2024 >/dev/null || fail "a leap day refused"
    ;;
  make_board_nights)
    # The nights end on --end and go back a day at a time; a history longer
    # than the date arithmetic reaches begins with nights of the earliest day
    # it reached: each longer history's stamps are a shorter one's, after as
    # many more nights of its first day.
    stamps() {
      "$make_board" "b$1" --days "$1" --nodes 0 --end 12-31-2079 >/dev/null || fail "--days $1"
      python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
print(" ".join(str(struct.unpack_from("<h", data, i + 2)[0]) for i in range(0, len(data), 20)))' \
        "b$1/Quorvelt.Dat"
    }
    read -ra one <<<"$(stamps 1)"
    read -ra year <<<"$(stamps 366)"
    read -ra reached <<<"$(stamps 70000)"
    read -ra longer <<<"$(stamps 70003)"
    [ "${#one[@]} ${#year[@]} ${#reached[@]} ${#longer[@]}" = "1 366 70000 70003" ] ||
      fail "nights: ${#one[@]} ${#year[@]} ${#reached[@]} ${#longer[@]}"
    [ "${year[365]}" = "${one[0]}" ] && [ "${reached[69999]}" = "${one[0]}" ] ||
      fail "the last night is not --end's: ${year[365]} ${reached[69999]}, not ${one[0]}"
    [ "$((year[365] - year[0]))" -eq 365 ] || fail "a year back: ${year[0]} to ${year[365]}"
    [ "${reached[*]:69634}" = "${year[*]}" ] || fail "the last year differs from a year's history"
    [ "${reached[0]}" = "${reached[1]}" ] || fail "70,000 nights reach no earliest day: ${reached[*]:0:3}"
    [ "${longer[*]}" = "${reached[0]} ${reached[0]} ${reached[0]} ${reached[*]}" ] ||
      fail "three nights more: ${longer[*]:0:5}, not three more of ${reached[0]} before ${reached[*]:0:2}"
    ;;
  make_board_outputs)
    # The board's files go through the companions' output rules.
    "$make_board" b --days 3 >/dev/null || fail "the board was not made"
    # What is no regular file is refused, with --force too, without waiting on a FIFO.
    rm b/PCBSTATS.DAT
    mkfifo b/PCBSTATS.DAT
    cp b/Quorvelt.Dat before.dat
    timeout 20 "$make_board" b --days 5 --force >out.txt 2>&1
    status=$?
    [ "$status" -eq 1 ] || fail "a FIFO PCBSTATS.DAT: status $status"
    grep -q 'b/PCBSTATS.DAT: Access denied' out.txt || fail "a FIFO PCBSTATS.DAT: $(cat out.txt)"
    [ -p b/PCBSTATS.DAT ] && cmp -s b/Quorvelt.Dat before.dat || fail "a FIFO: the board changed"
    rm b/PCBSTATS.DAT
    # A history that is a link is not written through, to its target or over the link.
    printf 'elsewhere' >elsewhere.dat
    rm b/Quorvelt.Dat
    ln -s ../elsewhere.dat b/QUORVELT.DAT
    timeout 20 "$make_board" b --days 5 --force >out.txt 2>&1
    [ $? -eq 1 ] || fail "a linked history was not refused"
    grep -q 'b/QUORVELT.DAT: a link, not replaced' out.txt || fail "a link: $(cat out.txt)"
    [ "$(cat elsewhere.dat)" = elsewhere ] && [ -L b/QUORVELT.DAT ] || fail "written through a link"
    [ -e b/PCBSTATS.DAT ] && fail "a file was made before the refusal"
    rm b/QUORVELT.DAT
    # A read-only file, or one another program locks, is refused before any
    # file is written; the board stays as it was.
    "$make_board" b --days 3 --force >/dev/null || fail "the board was not made again"
    for kind in read-only locked; do
      for name in PCBSTATS.DAT Quorvelt.cfg Quorvelt.Dat; do
        if [ "$kind" = read-only ]; then
          chmod 444 "b/$name"
          says="b/$name: Read-only conflict"
        else
          coproc LOCK { "$hold_lock" "b/$name"; }
          read -r -u "${LOCK[0]}" word
          [ "$word" = locked ] || fail "the helper could not lock b/$name"
          says="b/$name: Sharing conflict"
        fi
        before=$(cd b && md5sum ./*)
        timeout 20 "$make_board" b --days 5 --force >out.txt 2>&1
        status=$?
        [ "$kind" = locked ] && { exec {LOCK[1]}>&-; wait; }
        chmod 644 "b/$name"
        [ "$status" -eq 1 ] || fail "a $kind $name: status $status"
        [ "$(cat out.txt)" = "quorvelt-make-board: $says" ] || fail "a $kind $name: $(cat out.txt)"
        [ "$(cd b && md5sum ./*)" = "$before" ] || fail "a $kind $name: the board changed"
      done
    done
    # Owner and mode kept on --force; a new board the umask's; a device a stream.
    if [ "$(id -u)" -eq 0 ]; then
      rm -f b/PCBSTATS.DAT
      mknod b/PCBSTATS.DAT c 1 3
      timeout 20 "$make_board" b --days 3 --force >out.txt 2>&1 || fail "onto a device: $(cat out.txt)"
      [ -c b/PCBSTATS.DAT ] || fail "the device was replaced"
      rm b/PCBSTATS.DAT
      "$make_board" o --days 3 >/dev/null
      chown 65534:65534 o/Quorvelt.Dat
      chmod 600 o/Quorvelt.Dat
      "$make_board" o --days 4 --force >/dev/null || fail "--force over another user's history"
      [ "$(stat -c '%u:%g %a %s' o/Quorvelt.Dat)" = "65534:65534 600 240" ] ||
        fail "another user's history is now $(stat -c '%u:%g %a %s' o/Quorvelt.Dat)"
    fi
    (umask 077 && "$make_board" u --days 3 >/dev/null) || fail "a board under umask 077"
    [ "$(stat -c %a u/Quorvelt.Dat u/PCBSTATS.DAT u/Quorvelt.cfg | tr '\n' ' ')" = "600 600 600 " ] ||
      fail "under umask 077: $(stat -c %a u/Quorvelt.Dat u/PCBSTATS.DAT u/Quorvelt.cfg)"
    # A full disk keeps the old board whole.
    if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
      unshare -m bash -c '
        mkdir -p disk && mount -t tmpfs -o size=64k tmpfs disk || exit 3
        "$0" disk/b --days 3 >/dev/null || exit 4
        cat disk/b/Quorvelt.Dat disk/b/PCBSTATS.DAT disk/b/Quorvelt.cfg >before.txt
        head -c 1M /dev/zero >disk/filler 2>/dev/null
        "$0" disk/b --days 3000 --force >out.txt 2>&1; echo $? >status.txt
        cat disk/b/Quorvelt.Dat disk/b/PCBSTATS.DAT disk/b/Quorvelt.cfg >after.txt
        ls -A disk/b >left.txt' "$make_board"
      case $? in
        3) ;;
        4) fail "no board on the small disk" ;;
        *)
          [ "$(cat status.txt)" = 1 ] || fail "a full disk: status $(cat status.txt)"
          grep -q 'Disk is full' out.txt || fail "a full disk: $(cat out.txt)"
          cmp -s before.txt after.txt || fail "a full disk changed the board"
          [ "$(sort left.txt | tr '\n' ' ')" = "BLT PCBSTATS.DAT Quorvelt.Dat Quorvelt.cfg " ] ||
            fail "a full disk left: $(cat left.txt)"
          ;;
      esac
    fi
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
