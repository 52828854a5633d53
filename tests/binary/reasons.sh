#!/usr/bin/env bash
# Whole-binary cases of the plain line a failed run adds on standard error:
# the file as the sysop wrote it, as the host resolved it, and the host's
# reason. The screen (standard output) keeps the DOS program's texts only.
#
#   reasons.sh CASE QUORVELT MAKE_BOARD HOLD_LOCK
#   reasons.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3") hold_lock=$(realpath "$4")
in_scratch reasons

# run [ENV=VALUE...] [-- ARGS...]: one run in the current directory.
run() { quorvelt_at "@1991-12-25 10:00:00 x2000" "$@" >screen.txt 2>stderr.txt; }
# reason LINE: standard error is exactly LINE, and the screen has none of it.
reason() {
  [ "$(cat stderr.txt)" = "$1" ] || fail "stderr: '$(cat stderr.txt)', not '$1'"
  grep -q '^quorvelt: ' screen.txt && fail "the plain line reached the screen"
  return 0
}
config() { printf '%s\r\n%s\r\nTitle\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n' "$1" "$2" >Quorvelt.cfg; }

case "$case_name" in
  missing_files)
    # The configuration, the statistics file in a DOS folder that is not
    # there, a drive with no folder mapped, the history on its first /U=NO.
    run
    reason "quorvelt: cannot open the configuration file Quorvelt.cfg ($scratch/Quorvelt.cfg): No such file or directory"
    grep -q '^File not found' screen.txt || fail "the screen changed: $(cat screen.txt)"
    mkdir -p srv/pcb
    config 'C:\PCB\MAIN\PCBSTATS.DAT' 'STATS.BLT'
    run QUORVELT_DRIVE_C="$scratch/srv"
    reason "quorvelt: cannot read the statistics file C:\\PCB\\MAIN\\PCBSTATS.DAT ($scratch/srv/pcb/MAIN/PCBSTATS.DAT): No such file or directory (no folder $scratch/srv/pcb/MAIN)"
    grep -q 'Path not found' screen.txt || fail "the screen changed: $(cat screen.txt)"
    run
    reason "quorvelt: cannot read the statistics file C:\\PCB\\MAIN\\PCBSTATS.DAT: no folder is mapped to drive C: (QUORVELT_DRIVE_C is not set)"
    config '\\SERVER\SHARE\PCBSTATS.DAT' 'STATS.BLT'
    run
    reason "quorvelt: cannot read the statistics file \\\\SERVER\\SHARE\\PCBSTATS.DAT: a network name, which reaches no folder here (map the folder to a drive letter with QUORVELT_DRIVE_x)"
    "$make_board" board --days 3 --no-history >/dev/null
    cd board
    run -- /U=NO
    reason "quorvelt: cannot read back the history Quorvelt.Dat ($scratch/board/Quorvelt.Dat): No such file or directory"
    # A history that is a link to a folder not there: the link and its target.
    ln -s "$scratch/gone/Quorvelt.Dat" Quorvelt.Dat
    run
    reason "quorvelt: cannot update the history Quorvelt.Dat ($scratch/board/Quorvelt.Dat -> $scratch/gone/Quorvelt.Dat): No such file or directory (no folder $scratch/gone)"
    rm Quorvelt.Dat
    : >Quorvelt.Dat
    run -- /U=NO
    reason "quorvelt: made no bulletin from Quorvelt.Dat: it holds no record of PCBSTATS.DAT record 1 (node 0), so no row was written"
    grep -q 'The Error Message is: ' screen.txt || fail "the screen changed: $(cat screen.txt)"
    ;;
  refused_files)
    # A directory for the history, a history another process has locked,
    # the bulletin named as one of the run's own files.
    "$make_board" . --days 3 >/dev/null
    mv Quorvelt.Dat saved.dat
    mkdir Quorvelt.Dat
    run
    reason "quorvelt: cannot update the history Quorvelt.Dat ($scratch/Quorvelt.Dat): Is a directory"
    rmdir Quorvelt.Dat
    mv saved.dat Quorvelt.Dat
    coproc LOCK { "$hold_lock" Quorvelt.Dat; }
    read -r _ <&"${LOCK[0]}"
    run
    reason "quorvelt: cannot update the history Quorvelt.Dat ($scratch/Quorvelt.Dat): another process holds a lock on it"
    exec {LOCK[1]}>&-
    wait
    run -- /B=Quorvelt.cfg
    reason "quorvelt: refused the bulletin file QUORVELT.CFG: it is one of the run's own files (configuration, statistics, history or work file)"
    run
    [ -s stderr.txt ] && fail "a published run wrote to stderr: $(cat stderr.txt)"
    ;;
  history_past_offsets)
    # A sparse history past the 2 GiB that 32-bit record offsets address:
    # no operation fails, and the line names the history with the screen's text.
    "$make_board" . --days 3 >/dev/null
    truncate -s 3G Quorvelt.Dat
    run
    grep -q 'Error: Disk is full' screen.txt || fail "the screen changed: $(cat screen.txt)"
    reason "quorvelt: cannot update the history Quorvelt.Dat: Disk is full"
    run -- /U=NO
    grep -q 'Error: Quorvelt.Dat Disk is full' screen.txt || fail "the screen changed: $(cat screen.txt)"
    reason "quorvelt: cannot read back the history Quorvelt.Dat: Disk is full"
    ;;
  unwritable_bulletin_folder)
    # Root in the board's folder works as its owner, who may not write the
    # bulletin's folder: "Access denied" on the screen, the folder named here.
    need_root
    mkdir board
    chmod 755 "$scratch"
    "$make_board" board --days 3 >/dev/null
    chown -R 12345:12345 board
    chown 0:0 board/BLT
    chmod 755 board/BLT
    cd board
    run
    grep -q 'The Error Message is: Access denied' screen.txt || fail "screen: $(cat screen.txt)"
    reason "quorvelt: cannot publish the bulletin BLT\\STATS.BLT ($scratch/board/BLT/STATS.BLT): Permission denied (the folder $scratch/board/BLT is not writable)"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
