#!/usr/bin/env bash
# Windows-only whole-binary cases, run under Wine: share modes held by other
# programs (the board reading the bulletin, a program holding the history),
# the read-only attribute, and drive letters in the configuration (Windows's
# own, and one mapped to a host folder).
#   cases.sh CASE QUORVELT MAKE_BOARD HOLD_OPEN    (Wine wrappers of the .exe files)
#   cases.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3") hold_open=$(realpath "$4")
in_scratch windows
small_board "$scratch"

# run ARGS...: a run whose clock keeps its own pace, so that a run beside
# another waits for its lock the 2 minutes it means to, whatever the
# machine's or Wine's speed. run_waiting ARGS...: one that waits out every
# publish attempt, its 15-second waits made short by a clock 500 times as fast.
run() { run_at "@1991-12-25 10:00:00" "$@"; }
run_waiting() { run_at "@1991-12-25 10:00:00 x500" "$@"; }
run_at() {
  fake_clock "$1"
  timeout 120 "${fake[@]}" "$quorvelt" "${@:2}" >screen.txt 2>&1 </dev/null
}
# hold FILE ACCESS SHARE: another program keeps FILE open until release.
hold() {
  coproc HOLDER { "$hold_open" "$@"; }
  local word
  read -r -u "${HOLDER[0]}" word
  word=${word%$'\r'}  # a Windows program's line end
  [ "$word" = open ] || fail "the helper could not open $1: $word"
}
release() {
  exec {HOLDER[1]}>&-
  wait
}

case "$case_name" in
  bulletin_held_by_the_board)
    # The board shows the bulletin (read, no delete sharing): each attempt
    # fails with "Sharing conflict"; once it lets go the next run publishes.
    run /U=NO
    cp BLT/STATS.BLT before.blt
    hold 'BLT\STATS.BLT' read read
    run_waiting
    release
    shown "Error Writing Stats Bulletin File"
    shown " Quorvelt Bulletin Was NOT Created Successfully"
    cmp -s BLT/STATS.BLT before.blt || fail "the held bulletin changed"
    ls -A BLT | grep -q '^\.quorvelt-' && fail "a temporary was left"
    run /U=NO
    shown " Stats Bulletin Created Successfully"
    ;;
  history_held)
    # Another program holds the history with share mode 0.
    cp Quorvelt.Dat before.dat
    hold Quorvelt.Dat write none
    run
    release
    shown "Reading PCBSTATS.DAT  Error: Sharing conflict"
    cmp -s Quorvelt.Dat before.dat || fail "the history changed"
    ;;
  read_only_bulletin)
    run /U=NO
    cp BLT/STATS.BLT before.blt
    chmod a-w BLT/STATS.BLT  # Wine shows a file without write bits as read-only
    run_waiting /U=NO
    shown "The Error Message is: Read-only conflict"
    cmp -s BLT/STATS.BLT before.blt || fail "the read-only bulletin changed"
    ;;
  drive_letter)
    # Windows resolves drive letters itself: Z: is the whole Linux tree under Wine.
    winpath="Z:${scratch//\//\\}"
    printf '%s\\PCBSTATS.DAT\r\n%s\\BLT\\DRIVE.BLT\r\nDrive\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n' \
      "$winpath" "$winpath" >Quorvelt.cfg
    run
    shown " Stats Bulletin Created Successfully"
    [ -f BLT/DRIVE.BLT ] || fail "no bulletin through the drive letter"
    ;;
  mapped_drive)
    # QUORVELT_DRIVE_x maps a letter to a host folder as on Linux, and DOS
    # names never leave it: ".." stops at the folder, "\\server" is refused.
    mkdir -p srv/PCB srv/GEN
    cp PCBSTATS.DAT srv/PCB/
    printf 'D:\\PCB\\PCBSTATS.DAT\r\nD:\\PCB\\..\\..\\GEN\\MAPPED.BLT\r\nDrive\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n' \
      >Quorvelt.cfg
    QUORVELT_DRIVE_D="Z:${scratch//\//\\}\\srv" run
    shown " Stats Bulletin Created Successfully"
    [ -f srv/GEN/MAPPED.BLT ] || fail "no bulletin on the mapped drive: $(ls -R srv)"
    QUORVELT_DRIVE_D="Z:${scratch//\//\\}\\srv" run '/B=\\server\share\X.BLT' /U=NO
    shown "The Error Message is: Network not installed"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
