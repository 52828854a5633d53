#!/usr/bin/env bash
# Real faults from the operating system, one case per run: each checks the
# screen message and that no file is harmed.
#   faults.sh CASE QUORVELT MAKE_BOARD
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3")
in_scratch fault
board() { "$make_board" "$scratch/$1" --days "${2:-6}" --nodes 2 --seed 11 --end 12-23-1991 >/dev/null; }
run() { at "@1991-12-25 10:00:00 x1000" "$quorvelt" "$@" >screen.txt </dev/null || fail "exit status $?"; }
QV_FAKETIME_LIB=$(faketime_library) || skip "libfaketime is not installed"
export QV_FAKETIME_LIB
# A small tmpfs needs a private mount namespace.
with_tmpfs() {
  unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
}

case "$case_name" in
  disk_full_append)
    with_tmpfs
    # 68 days of 3 records fill exactly one 4 KiB page; the next block needs another.
    unshare -m bash -c '
      mkdir -p disk && mount -t tmpfs -o size=16k tmpfs disk || exit 3
      "$0" disk --days 68 --nodes 2 --seed 11 --end 12-23-1991 >/dev/null
      cp disk/Quorvelt.Dat before.dat
      head -c 1M /dev/zero >disk/filler 2>/dev/null
      cd disk && LD_PRELOAD="$QV_FAKETIME_LIB" FAKETIME="@1991-12-25 10:00:00" "$1" >../screen.txt </dev/null
      cmp -s Quorvelt.Dat ../before.dat && echo same >../result.txt' "$make_board" "$quorvelt"
    [ $? -eq 3 ] && skip "cannot mount a tmpfs"
    shown "Reading PCBSTATS.DAT  Error: Disk is full"
    [ "$(cat result.txt 2>/dev/null)" = same ] || fail "the history changed"
    ;;
  disk_full_copy)
    with_tmpfs
    board b
    cd b
    unshare -m bash -c '
      printf "old bulletin" >old.blt
      mount -t tmpfs -o size=16k tmpfs BLT || exit 3
      cp old.blt BLT/STATS.BLT
      head -c 1M /dev/zero >BLT/filler 2>/dev/null
      LD_PRELOAD="$QV_FAKETIME_LIB" FAKETIME="@1991-12-25 10:00:00 x1000" "$0" >../screen.txt </dev/null
      cmp -s BLT/STATS.BLT old.blt && echo same >../result.txt
      ls -A BLT >../left.txt' "$quorvelt"
    [ $? -eq 3 ] && skip "cannot mount a tmpfs"
    cd ..
    shown "Error Writing Stats Bulletin File"
    shown "The Error Message is: Disk is full"
    [ "$(cat result.txt 2>/dev/null)" = same ] || fail "the old bulletin changed"
    [ "$(sort left.txt | tr '\n' ' ')" = "STATS.BLT filler " ] || fail "left behind: $(cat left.txt)"
    [ -e b/Quorvelt.Tmp ] || fail "the work file was not kept"
    ;;
  too_many_handles)
    # The sanitizer runtime needs descriptors of its own to check memory at exit.
    grep -qa __asan_init "$quorvelt" && skip "a sanitizer build cannot run with six descriptors"
    board b
    cd b
    cp Quorvelt.Dat before.dat
    # Room for the board's two locks (the folder and its lock file) and one file
    # at a time, not for the work file and the history together. Descriptors
    # inherited from the test runner would shift the count: close them.
    (exec >../screen.txt </dev/null
     for fd in $(ls /proc/$BASHPID/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null; done
     ulimit -n 6
     exec "$quorvelt") || fail "exit status"
    cd ..
    shown "Reading PCBSTATS.DAT  Error: Quorvelt.Dat Too many handles"
    cmp -s <(head -c "$(stat -c %s b/before.dat)" b/Quorvelt.Dat) b/before.dat || fail "history harmed"
    [ -e b/BLT/STATS.BLT ] && fail "a bulletin was published"
    ;;
  read_only_bulletin)
    board b
    cd b
    printf 'old bulletin' >BLT/STATS.BLT
    chmod 444 BLT/STATS.BLT
    run
    shown "The Error Message is: Read-only conflict"
    [ "$(cat BLT/STATS.BLT)" = "old bulletin" ] || fail "the bulletin changed"
    [ -z "$(ls -A BLT | grep -v STATS.BLT)" ] || fail "left behind: $(ls -A BLT)"
    ;;
  read_only_history)
    board b
    cd b
    chmod 444 Quorvelt.Dat
    cp Quorvelt.Dat before.dat
    run
    shown "Reading PCBSTATS.DAT  Error: Access denied"
    cmp -s Quorvelt.Dat before.dat || fail "the history changed"
    ;;
  bulletin_is_a_directory)
    board b
    cd b
    mkdir BLT/STATS.BLT
    run
    shown "The Error Message is: Access denied"
    [ -d BLT/STATS.BLT ] || fail "the directory was replaced"
    ;;
  syncs)
    # What a power cut may take: every file that stays is synced, with the
    # folder of each one the run makes (the history, the bulletin's
    # replacement); the work file, which the next run makes again, is not,
    # nor is its folder for it. A bulletin of megabytes is handed to the disk
    # while it is copied, before its sync.
    need strace
    board b
    "$make_board" large --days 40000 --nodes 1 --seed 11 >/dev/null
    cd b
    rm Quorvelt.Dat
    synced() {  # each call and the file or folder it syncs, named from the board
      # The sanitizers' leak checker cannot work under a tracer.
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        strace -f -qq -y -e trace=fsync,fdatasync,syncfs,sync_file_range -o ../trace.txt \
        "$@" >../screen.txt </dev/null || fail "exit status $?"
      sed -En 's/^([0-9]+ +)?([a-z_]+)\([0-9]+<([^>]*)>.*/\2:\3/p' ../trace.txt |
        sed -E "s|:$PWD/?|:|; s|:\$|:.|; s|\.quorvelt-......\$|.quorvelt-*|" | uniq | tr '\n' ' '
    }
    fake_clock "@1991-12-25 10:00:00"
    for step in "history made:fsync:. fsync:Quorvelt.Dat fsync:BLT/.quorvelt-* fsync:BLT :" \
      "history appended:fsync:Quorvelt.Dat fsync:BLT/.quorvelt-* fsync:BLT :" \
      "history read:fsync:BLT/.quorvelt-* fsync:BLT :/U=NO" \
      "large bulletin:sync_file_range:BLT/.quorvelt-* fsync:BLT/.quorvelt-* fsync:BLT :/U=NO"; do
      want=${step#*:} want=${want%:*} tail=${step##*:} what=${step%%:*}
      [ "$what" = "large bulletin" ] && cd ../large
      got=$(synced "${fake[@]}" "$quorvelt" $tail)
      [ "$got" = "$want" ] || fail "$what: synced '$got', not '$want'"
    done
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
