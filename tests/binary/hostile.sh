#!/usr/bin/env bash
# Whole-binary cases of hostile or odd files: devices, FIFOs, the run's own
# files as the bulletin, planted links, owners and attributes, locks held by
# other processes, huge and torn histories, endless statistics files, and a
# board held by a stuck run. Each case states the kinds, bytes, owners and
# locks of the files before and after the run.
#
#   hostile.sh CASE QUORVELT MAKE_BOARD HOLD_LOCK
#   hostile.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3") hold_lock=$(realpath "$4")
in_scratch hostile
mkdir board
cd board

board() { small_board . "$@"; }
# Runs quorvelt, bounded in time: a hang is a failure, not a stuck suite.
run() {
  fake_clock "@1991-12-25 10:00:00 x500"
  timeout 60 "${fake[@]}" "$quorvelt" "$@" >screen.txt 2>&1 </dev/null
  local status=$?
  [ "$status" -eq 124 ] && fail "the run hung"
  [ "$status" -eq 0 ] || fail "exit status $status"
}
published() { shown " Stats Bulletin Created Successfully"; }
# kind NAME: what the file is (type, owner, size) as stat shows it.
kind() { stat -c '%F %u:%g %s' "$1" 2>/dev/null || echo missing; }
same_kind() { [ "$(kind "$1")" = "$2" ] || fail "$1 is '$(kind "$1")', was '$2'"; }
# A fingerprint of every file in the board: names, kinds and bytes.
fingerprint() {
  find . -path ./screen.txt -prune -o -print0 | sort -z | while IFS= read -r -d '' f; do
    printf '%s %s ' "$f" "$(kind "$f")"
    # The sparse histories of gigabytes are told by their size and last bytes.
    if [ -f "$f" ] && [ ! -L "$f" ]; then tail -c 65536 "$f" | md5sum; else echo; fi
  done
}

# state PATH...: each path's kind, owner, mode and bytes, one a line.
state() {
  local f
  for f in "$@"; do
    if [ -L "$f" ]; then
      printf '%s link to %s\n' "$f" "$(readlink "$f")"
    elif [ -f "$f" ]; then
      printf '%s %s %s\n' "$f" "$(stat -c '%F %u:%g %a %s' "$f")" "$(md5sum <"$f" | cut -c1-8)"
    elif [ -e "$f" ]; then
      printf '%s %s\n' "$f" "$(stat -c '%F %u:%g %a' "$f")"
    else
      printf '%s missing\n' "$f"
    fi
  done
}
# swapped_at CALLS SWAP ARGS...: the board maker run with ARGS under strace,
# stopped at its first call of one of CALLS while user 65534 runs SWAP (a
# shell command), then let go; its output in out.txt, its exit status the
# maker's.
swapped_at() {
  local calls=$1 swap=$2 traced stopped
  shift 2
  stopped_at "$calls" "$make_board" "$@" >out.txt 2>&1
  [ -n "$stopped" ] || fail "the board maker never stopped"
  setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "$swap"
  kill -CONT "$stopped"
  wait "$traced"
}
# A root-only folder beside the board, with a root-only file in it.
root_only_beside() {
  chmod 755 "$scratch"
  mkdir -m 700 "$scratch/secret"
  printf 'ROOT ONLY SECRET, twenty bytes or more of it' >"$scratch/secret/target"
  chmod 600 "$scratch/secret/target"
}

case "$case_name" in
  root_in_board)
    # A root run in a folder owned by another user works as that user: links
    # planted to a root-only folder reach nothing, what the run makes is the
    # user's, and a folder owned by root works as root. Each row: what was
    # planted, what the screen says, the files before -> after.
    need_root
    root_only_beside
    secret_before=$(state ../secret ../secret/*)
    rows=(
      # planted name | link target | expected on the screen
      "PCBSTATS.DAT|../secret/target|         Access denied"
      "PCBSTATS.DAT|../secret/PCBSTATS.DAT|         Access denied"
      "Quorvelt.Dat|../secret/target|Error: Access denied"
      "Quorvelt.Dat|../secret/NEW.DAT|Error: Access denied"
      "Quorvelt.cfg|../secret/target|Access denied"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r name target text <<<"$row"
      rm -rf ./* && board && chown -R 65534:65534 .
      ln -sf "$target" "$name" && chown -h 65534:65534 "$name"
      before=$(fingerprint)
      run
      shown "$text"
      [ "$(state ../secret ../secret/*)" = "$secret_before" ] ||
        fail "$name -> $target: the root-only folder changed: $(state ../secret ../secret/*)"
      grep -q 'ROOT ONLY' BLT/* Quorvelt.Tmp 2>/dev/null && fail "$name -> $target: secret published"
      [ "$(fingerprint)" = "$before" ] || fail "$name -> $target: the board changed"
    done
    # A first run as root in the user's folder leaves the user's files, which
    # the user's own next run appends to.
    rm -rf ./* && board && rm Quorvelt.Dat && chown -R 65534:65534 .
    chmod 750 .
    run
    published
    for f in Quorvelt.Dat BLT/STATS.BLT; do
      [ "$(stat -c %u:%g "$f")" = 65534:65534 ] || fail "$f: $(state "$f")"
    done
    [ -e Quorvelt.Tmp ] && fail "the work file was left"
    mkdir -m 755 ../bin && cp "$quorvelt" ../bin/quorvelt
    setpriv --reuid=65534 --regid=65534 --clear-groups "${fake[@]}" ../bin/quorvelt \
      >screen.txt 2>&1 </dev/null
    published
    [ "$(stat -c %s Quorvelt.Dat)" -eq 120 ] || fail "the user's run did not append: $(state Quorvelt.Dat)"
    # The board maker, run by root, makes a new board as the folder's owner.
    "$make_board" NEW/BOARD --days 2 >/dev/null || fail "the board maker failed"
    [ "$(stat -c %u:%g NEW/BOARD/Quorvelt.Dat)" = 65534:65534 ] ||
      fail "made by root: $(state NEW/BOARD/Quorvelt.Dat)"
    # A link the user planted, as the new board or on the way to it, leads
    # the board maker nowhere the user could not go.
    ln -s ../secret PLANTED && chown -h 65534:65534 PLANTED
    mkdir -m 700 ../secret/SUB
    secret_now=$(state ../secret ../secret/*)
    for planted in PLANTED PLANTED/NEW PLANTED/SUB PLANTED/SUB/NEW/BOARD; do
      "$make_board" "$planted" --days 2 --force >/dev/null 2>&1 && fail "the board maker made $planted"
      [ "$(state ../secret ../secret/*)" = "$secret_now" ] ||
        fail "the board maker through $planted: $(state ../secret ../secret/*)"
    done
    rm PLANTED && rmdir ../secret/SUB
    # A folder owned by root: the run is root's, as before.
    rm -rf ./* && board && rm Quorvelt.Dat && chown 0:0 .
    run
    published
    [ "$(stat -c %u Quorvelt.Dat)" = 0 ] || fail "root's own board: $(state Quorvelt.Dat)"
    ;;
  board_maker_swapped_folder)
    # Run by root on a board of root's in a folder another user owns, the
    # board maker makes the board in the folder it looked at, even when that
    # user renames it away mid-run and plants a link to a root-only folder
    # under its name (strace stops the maker at its first listing of the
    # folder, after it was entered, while the name is swapped).
    need_root
    need strace
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
    root_only_beside
    chown 65534:65534 .
    mkdir -m 755 board.dir
    "$make_board" board.dir --days 2 >/dev/null || fail "the board maker failed"
    secret_before=$(state ../secret ../secret/*)
    swapped_at getdents64 'mv board.dir old.dir && ln -s ../secret board.dir' \
      board.dir --days 3 --force || fail "the board maker failed: status $?"
    [ "$(state ../secret ../secret/*)" = "$secret_before" ] ||
      fail "the board was made through the planted link: $(state ../secret ../secret/*)"
    [ "$(stat -c '%s %u' old.dir/Quorvelt.Dat)" = "180 0" ] ||
      fail "the board was not made where it was looked at: $(state old.dir/Quorvelt.Dat)"
    ;;
  board_maker_way_swapped)
    # Run by root for a board whose folders it is to make in a folder of
    # root's that another user may write (not sticky): that user plants a link
    # to a root-only folder under the first name once it is made (strace
    # stops the maker after its first mkdir; the user renames the new folder
    # away). The link is followed as its maker, who may not go there: nothing
    # is made in the root-only folder.
    need_root
    need strace
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
    root_only_beside
    mkdir -m 777 open
    secret_before=$(state ../secret ../secret/*)
    swapped_at mkdir,mkdirat 'mv open/new open/old && ln -s ../../secret open/new' \
      open/new/board --days 3 && fail "the board maker made a board through the planted link"
    [ "$(state ../secret ../secret/*)" = "$secret_before" ] ||
      fail "the board was made through the planted link: $(state ../secret ../secret/*)"
    grep -qF "quorvelt-make-board: cannot work as the owner of open/new (cannot enter new: Permission denied)" out.txt ||
      fail "not told: $(cat out.txt)"
    ;;
  board_maker_link_on_the_way)
    # Run by root in root's folder for a board on a way through a link that
    # another user planted in a folder anyone may write, to a folder of
    # root's: the board is made as the link's maker, who cannot reach past
    # the root-only folder nor write in root's open one. Not sticky, the
    # kernel follows the link for anyone; in a sticky folder (as /tmp) a root
    # run follows it not at all, and the line names the link as the other
    # programs do.
    need_root
    root_only_beside
    mkdir -m 700 ../secret/SUB
    mkdir -m 755 ../shown
    mkdir -m 777 open
    mkdir -m 1777 sticky
    ln -s ../../secret open/PLANTED && chown -h 65534:65534 open/PLANTED
    ln -s ../../shown sticky/SHOWN && chown -h 65534:65534 sticky/SHOWN
    here=$(pwd -P)
    refused="a link another user made in a shared sticky folder is not followed"
    rows=(
      # the board | its maker's line
      "open/PLANTED/SUB/NEW/BOARD|cannot work as the owner of open/PLANTED ("
      "sticky/SHOWN/NEW|sticky/SHOWN/NEW/PCBSTATS.DAT ($here/sticky/SHOWN): $refused"
      "sticky/SHOWN|sticky/SHOWN/PCBSTATS.DAT ($here/sticky/SHOWN): $refused"
    )
    secret_before=$(state ../secret ../secret/* ../shown)
    for row in "${rows[@]}"; do
      IFS='|' read -r dir line <<<"$row"
      timeout 20 "$make_board" "$dir" --days 2 >out.txt 2>&1 &&
        fail "$dir: the board maker made a board through the planted link"
      [ "$(state ../secret ../secret/* ../shown)" = "$secret_before" ] && [ -z "$(ls -A ../shown)" ] ||
        fail "$dir: made through the planted link: $(state ../secret ../secret/* ../shown/*)"
      grep -qF "quorvelt-make-board: $line" out.txt || fail "$dir: not told: $(cat out.txt)"
    done
    ;;
  root_cannot_step_down)
    # Where the groups cannot be set (a user namespace that denies it), the
    # run says so and ends, touching nothing: it never goes on as root.
    need_root
    unshare -U -r true 2>/dev/null || skip "no user namespaces here"
    board
    chown -R 65534:65534 .
    before=$(fingerprint)
    QUORVELT_EXIT_STATUS=1 unshare -U -r "$quorvelt" >screen.txt 2>&1 </dev/null
    status=$?
    [ "$status" -eq 2 ] || fail "status $status, not 2"
    shown "quorvelt: not run: cannot work as the owner of the board's folder (user 65534, group"
    shown "setgroups: Operation not permitted"
    [ "$(fingerprint)" = "$before" ] || fail "files changed"
    ;;
  write_only_board)
    # A board the run may write but not read (0300): the board lock is a lock
    # file there. Runs side by side take turns, each appending its block and
    # publishing; a run that cannot have the lock says so and touches nothing.
    need_root
    board --nodes 3000
    chown -R 65534:65534 .
    chmod 300 .
    block=$((3001 * 20))
    before=$(stat -c %s Quorvelt.Dat)
    fake_clock "@1991-12-25 10:00:00 x500"
    for n in 1 2 3 4; do
      timeout 60 "${fake[@]}" "$quorvelt" >"../screen$n.txt" 2>&1 </dev/null &
    done
    wait
    for n in 1 2 3 4; do
      grep -qF " Stats Bulletin Created Successfully" "../screen$n.txt" ||
        fail "run $n: $(grep -a 'Error\|conflict' "../screen$n.txt")"
    done
    [ "$(stat -c %s Quorvelt.Dat)" -eq $((before + 4 * block)) ] ||
      fail "the history grew from $before to $(stat -c %s Quorvelt.Dat), not by 4 blocks"
    [ "$(state . Quorvelt.Dat BLT/STATS.BLT .quorvelt-board.lock | cut -d' ' -f1-5)" = \
      "$(printf '%s\n' '. directory 65534:65534 300' \
        "Quorvelt.Dat regular file 65534:65534 644" \
        'BLT/STATS.BLT regular file 65534:65534 644' '.quorvelt-board.lock missing')" ] ||
      fail "after: $(state . Quorvelt.Dat BLT/STATS.BLT .quorvelt-board.lock)"
    # The lock held by another: Sharing conflict once the wait is over.
    install -o 65534 -g 65534 -m 600 /dev/null .quorvelt-board.lock
    exec {held}<>.quorvelt-board.lock
    flock -x "$held"
    before=$(fingerprint)
    run
    exec {held}>&-
    shown "Sharing conflict"
    [ "$(fingerprint)" = "$before" ] || fail "a run without the lock changed files"
    # The same file as a killed run leaves it, held by no one: the next run
    # takes it, publishes and removes it.
    run
    published
    [ -e .quorvelt-board.lock ] && fail "the lock file a killed run left is still there"
    ;;
  setid_modes)
    # The bulletin's mode, set-id bits and all, outlives a replacement by its
    # owner (a root run in the owner's folder works as the owner, who may not
    # keep set-id bits across a write), and one its owner may write but not
    # read is replaced all the same.
    need_root
    board
    chown -R 65534:65534 .
    for mode in 4755 2755 6750 640 200; do
      printf 'old' >BLT/STATS.BLT
      chown 65534:65534 BLT/STATS.BLT
      chmod "$mode" BLT/STATS.BLT
      run /U=NO
      published
      [ "$(stat -c '%a %u:%g' BLT/STATS.BLT)" = "$mode 65534:65534" ] ||
        fail "mode $mode: $(state BLT/STATS.BLT)"
      grep -q 'Quorvelt Daily Board Report' BLT/STATS.BLT || fail "mode $mode: not replaced"
    done
    ;;
  disk_full_work_file)
    # A work file the disk has no room for cannot be published: it is
    # removed (it would keep the disk full) and the screen says so; the old
    # bulletin and the history stay. A small tmpfs in a private namespace.
    need_root
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
    fake_clock "@1991-12-25 10:00:00 x500"
    unshare -m bash -c '
      mount -t tmpfs -o size=64k tmpfs . || exit 3
      cd . && "$1" . --days 400 --nodes 0 --seed 7 --end 12-23-1991 >/dev/null
      printf "old" >BLT/STATS.BLT
      head -c 1M /dev/zero >filler 2>/dev/null
      truncate -s -8K filler
      find . -path ./filler -prune -o -type f -print0 | sort -z | xargs -0 md5sum >../before.txt
      shift
      timeout 60 "$@" /U=NO >../screen.txt 2>&1 </dev/null
      find . -path ./filler -prune -o -type f -print0 | sort -z | xargs -0 md5sum >../after.txt
      ls -A >../left.txt' _ "$make_board" "${fake[@]}" "$quorvelt"
    [ $? -eq 3 ] && skip "cannot mount a tmpfs"
    cp ../screen.txt screen.txt
    shown "The Error Message is: Disk is full"
    shown "The Work File Quorvelt.Tmp Was Removed"
    grep -q Quorvelt.Tmp ../left.txt && fail "the work file was left: $(cat ../left.txt)"
    cmp -s ../before.txt ../after.txt || fail "files changed: $(diff ../before.txt ../after.txt)"
    ;;
  closed_streams)
    # Started with its standard streams closed, where no /dev/null is to be
    # had (a chroot's; an empty /dev in a private namespace here), the run's
    # files take none of their numbers: the screen goes into no file it
    # opened (the board's lock, whose bytes a second name keeps), and the
    # work is done. A --version nothing can take fails, as on a full device.
    # No clock library: it would take the closed numbers itself before the
    # program starts; what is checked is the same whatever day it is.
    linux_only "closed descriptors"
    need_root
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
    board
    : >.quorvelt-board.lock
    ln .quorvelt-board.lock kept.lock
    unshare -m bash -c 'mount -t tmpfs -o size=64k tmpfs /dev || exit 3
      timeout 60 "$1" >&- 2>&- <&-' _ "$quorvelt"
    status=$?
    [ "$status" -eq 3 ] && skip "cannot mount a tmpfs"
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -qa 'Quorvelt Version' kept.lock BLT/STATS.BLT Quorvelt.Dat &&
      fail "the screen went into a file: $(grep -la 'Quorvelt Version' kept.lock BLT/STATS.BLT Quorvelt.Dat)"
    grep -q 'Quorvelt Daily Board Report' BLT/STATS.BLT || fail "no bulletin"
    [ "$(stat -c %s Quorvelt.Dat)" -gt 360 ] || fail "history is $(stat -c %s Quorvelt.Dat) bytes"
    "$quorvelt" --version >&- 2>err.txt
    status=$?
    [ "$status" -eq 1 ] && grep -qx 'quorvelt: standard output: Bad file descriptor' err.txt ||
      fail "--version with standard output closed: status $status: $(cat err.txt)"
    ;;
  device_bulletin)
    # A character device takes the bulletin as a stream and stays a device,
    # named directly or through a link.
    need_root
    board
    mknod NULLDEV c 1 3
    ln -s ../NULLDEV BLT/STATS.BLT
    before=$(kind NULLDEV)
    run /B=NULLDEV
    published
    same_kind NULLDEV "$before"
    run
    published
    same_kind NULLDEV "$before"
    [ -L BLT/STATS.BLT ] || fail "the link was replaced"
    ;;
  fifo_bulletin)
    # A FIFO, a socket or a directory is refused and left alone.
    board
    mkfifo BLT/STATS.BLT
    before=$(kind BLT/STATS.BLT)
    run
    shown "The Error Message is: Access denied"
    same_kind BLT/STATS.BLT "$before"
    rm BLT/STATS.BLT
    python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' BLT/STATS.BLT
    before=$(kind BLT/STATS.BLT)
    run
    shown "The Error Message is: Access denied"
    same_kind BLT/STATS.BLT "$before"
    if [ "$(id -u)" -eq 0 ]; then
      rm BLT/STATS.BLT
      mknod BLT/STATS.BLT b 7 200  # a block device node, never opened
      before=$(kind BLT/STATS.BLT)
      run
      shown "The Error Message is: Access denied"
      same_kind BLT/STATS.BLT "$before"
    fi
    ;;
  own_files)
    # The history, configuration, statistics or work file as the bulletin, by
    # any name, letter case or link: refused before anything is written.
    board
    ln -s Quorvelt.Dat HISTLINK.BLT
    ln Quorvelt.cfg HARDCFG.BLT
    for bulletin in QUORVELT.DAT quorvelt.cfg PcbStats.Dat Quorvelt.Tmp QUORVELT.TMP HISTLINK.BLT \
      HARDCFG.BLT; do
      before=$(fingerprint)
      run "/B=$bulletin"
      shown "Error: ${bulletin^^} Access denied"
      [ "$(fingerprint)" = "$before" ] || fail "/B=$bulletin changed files"
    done
    # A work file left by a failed run is the work file too.
    printf 'old work' >Quorvelt.Tmp
    before=$(fingerprint)
    run /B=quorvelt.tmp
    [ "$(fingerprint)" = "$before" ] || fail "/B=quorvelt.tmp changed files"
    ;;
  own_file_swapped_meanwhile)
    # The bulletin's name swapped for a link to the history after the run's
    # start looked at it (the run held at its first sync, the history's):
    # the bulletin is refused when it is opened to be replaced, and the
    # history is the one an untouched run leaves.
    need strace
    linux_only "the run held by strace"
    small_board ../control
    (cd ../control && run)
    board
    fake_clock "@1991-12-25 10:00:00 x500"
    stopped_at fsync,fdatasync timeout 60 "${fake[@]}" "$quorvelt" >screen.txt 2>&1 </dev/null
    [ -n "$stopped" ] || fail "the run never stopped"
    rm -f BLT/STATS.BLT && ln -s ../Quorvelt.Dat BLT/STATS.BLT
    kill -CONT "$stopped"
    wait "$traced" || fail "exit status $?"
    shown "Access denied"
    cmp -s Quorvelt.Dat ../control/Quorvelt.Dat || fail "the history is not the untouched run's"
    [ "$(readlink BLT/STATS.BLT)" = ../Quorvelt.Dat ] || fail "the link was replaced"
    ;;
  planted_work_file_link)
    # A link planted as the work file is removed, never followed: the file it
    # names keeps its bytes, and the bulletin is published all the same.
    board
    printf 'secret' >../victim
    ln -s ../victim Quorvelt.Tmp
    run
    published
    [ "$(cat ../victim)" = secret ] || fail "the victim was written"
    [ -e Quorvelt.Tmp ] && fail "the work file was left"
    grep -q 'secret' BLT/STATS.BLT && fail "the victim's bytes were published"
    ln ../victim Quorvelt.Tmp  # a hard link too
    run
    published
    [ "$(cat ../victim)" = secret ] || fail "the victim was written through a hard link"
    ;;
  bulletin_links)
    # Links the sysop made keep working: the target is replaced (or, dangling,
    # created), the link stays a link.
    board
    mkdir ../shown
    ln -s ../../shown/STATS.BLT BLT/STATS.BLT
    run
    published
    [ -L BLT/STATS.BLT ] || fail "the dangling link was replaced"
    grep -q 'Quorvelt Daily Board Report' ../shown/STATS.BLT || fail "the target was not created"
    printf 'old' >../shown/STATS.BLT
    run
    published
    [ -L BLT/STATS.BLT ] || fail "the link was replaced"
    grep -q 'Quorvelt Daily Board Report' ../shown/STATS.BLT || fail "the target was not replaced"
    ;;
  shared_folder_link)
    # A bulletin named through a link in a sticky folder everyone may write
    # (as /tmp), as its name or as a folder on its way: a link another user
    # planted there is refused, and what it leads to, root's, keeps its bytes
    # (a root-only folder gets no file); root's own link there is followed.
    need_root
    board
    mkdir -m 1777 ../shared
    mkdir -m 700 ../secret
    printf 'ROOT ONLY' >../secret/STATS.BLT
    chmod 600 ../secret/STATS.BLT
    ln -s ../secret/STATS.BLT ../shared/STATS.BLT
    ln -s ../secret ../shared/PLANTED
    rows=(
      # bulletin | the link in the shared folder
      '..\SHARED\STATS.BLT|../shared/STATS.BLT'
      '..\SHARED\PLANTED\STATS.BLT|../shared/PLANTED'
      '..\SHARED\PLANTED\NEW.BLT|../shared/PLANTED'
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r bulletin link <<<"$row"
      chown -h 65534:65534 "$link"
      run "/B=$bulletin"
      shown "The Error Message is: Access denied"
      grep -q "/shared/${link##*/}): a link another user made in a shared sticky folder is not followed" \
        screen.txt || fail "$bulletin: no reason on standard error: $(tail -1 screen.txt)"
      [ "$(cat ../secret/STATS.BLT)" = 'ROOT ONLY' ] && [ "$(ls -A ../secret)" = STATS.BLT ] ||
        fail "$bulletin was written through another user's link: $(ls -A ../secret)"
      [ -L "$link" ] || fail "$bulletin: the planted link was replaced"
      chown -h 0:0 "$link"
      run "/B=$bulletin"
      published
      grep -q 'Quorvelt Daily Board Report' "../secret/${bulletin##*\\}" ||
        fail "$bulletin: root's own link was not followed"
      printf 'ROOT ONLY' >../secret/STATS.BLT
      rm -f ../secret/NEW.BLT
    done
    ;;
  owner_and_attributes)
    # The replacement keeps the old bulletin's owner, group, mode and
    # extended attributes.
    need_root
    board
    printf 'old' >BLT/STATS.BLT
    chown 65534:65534 BLT/STATS.BLT
    chmod 640 BLT/STATS.BLT
    # Several attributes, of names and values of different lengths: each is kept.
    attributes() {
      python3 -c 'import os,sys; print(sorted((n, os.getxattr(sys.argv[1], n))
        for n in os.listxattr(sys.argv[1]) if n.startswith("user.")))' "$1"
    }
    python3 -c 'import os,sys
for name, value in (("user.board", b"main"), ("user.x", b"\0\1\2"),
                    ("user.a.much.longer.name", b"v" * 40)):
    os.setxattr(sys.argv[1], name, value)' BLT/STATS.BLT \
      2>/dev/null || skip "no user extended attributes on this file system"
    before=$(attributes BLT/STATS.BLT)
    run
    published
    [ "$(stat -c '%u:%g %a' BLT/STATS.BLT)" = "65534:65534 640" ] ||
      fail "owner or mode lost: $(stat -c '%u:%g %a' BLT/STATS.BLT)"
    [ "$(attributes BLT/STATS.BLT)" = "$before" ] ||
      fail "extended attributes lost: $(attributes BLT/STATS.BLT), not $before"
    grep -q 'Quorvelt Daily Board Report' BLT/STATS.BLT || fail "not replaced"
    ;;
  locked_bulletin)
    # A record lock on the bulletin (another program reading it) fails each
    # attempt with "Sharing conflict"; released, the next run publishes.
    board
    printf 'old' >BLT/STATS.BLT
    coproc LOCK { "$hold_lock" BLT/STATS.BLT; }
    read -r -u "${LOCK[0]}" word
    [ "$word" = locked ] || fail "the helper could not lock"
    run
    exec {LOCK[1]}>&-
    wait
    shown "Error Writing Stats Bulletin File"
    shown "The Error Message is: Sharing conflict"
    [ "$(cat BLT/STATS.BLT)" = old ] || fail "the locked bulletin was replaced"
    run /U=NO
    published
    ;;
  huge_history)
    # A history whose size a record number cannot address, or past 2 GiB, is
    # not written at all (sparse files, no disk used); at 60 GiB its record
    # count no longer fits 32 bits either.
    board
    for size in 2147483600 2147483640 3221225472 64424509440; do
      truncate -s "$size" Quorvelt.Dat
      before=$(fingerprint)
      run
      shown "Reading PCBSTATS.DAT  Error: Disk is full"
      [ "$(fingerprint)" = "$before" ] || fail "a history of $size bytes changed"
      [ -e Quorvelt.Tmp ] && fail "the work file was made"
    done
    # The last block that fits: its three records end at 2147483640, the last
    # whole record below 2^31 - 1 (the work file, a directory, stops the run
    # before the bulletin's hundred million rows).
    truncate -s 0 Quorvelt.Dat
    run
    tail -c 60 Quorvelt.Dat >../block.bin
    mkdir Quorvelt.Tmp
    for size in 2147483580 2147483599; do
      truncate -s "$size" Quorvelt.Dat
      run
      shown "Reading PCBSTATS.DAT  Error: Access denied"
      [ "$(stat -c %s Quorvelt.Dat)" -eq 2147483640 ] ||
        fail "a history of $size bytes became $(stat -c %s Quorvelt.Dat)"
      cmp -s <(tail -c 60 Quorvelt.Dat) ../block.bin || fail "a history of $size bytes: not the block"
    done
    ;;
  signals_during_append)
    # A termination signal during the append of a large block waits until the
    # block is whole: the history only ever holds whole blocks.
    board --nodes 20000
    block=$(( $(stat -c %s Quorvelt.Dat) / 6 ))
    fake_clock "@1991-12-25 10:00:00"
    for delay in 0.001 0.003 0.005 0.01 0.02 0.03; do
      for signal in TERM HUP INT; do
        size=$(stat -c %s Quorvelt.Dat)
        # A background job ignores SIGINT unless told otherwise.
        env --default-signal=INT "${fake[@]}" "$quorvelt" >/dev/null </dev/null &
        sleep "$delay"
        pid=$!
        kill -"$signal" "$pid" 2>/dev/null
        wait "$pid"  # what the killed run's clock library left, forget_clocks removes
        after=$(stat -c %s Quorvelt.Dat)
        [ $(( (after - size) % block )) -eq 0 ] || fail "SIG$signal after ${delay}s: $size -> $after"
      done
    done
    ;;
  torn_record)
    # A crash left part of a record: the next block starts at the last whole one.
    board
    whole=$(stat -c %s Quorvelt.Dat)
    for fragment in 5 10 19; do
      head -c "$fragment" /dev/urandom >>Quorvelt.Dat
      run
      published
      whole=$((whole + 60))
      [ "$(stat -c %s Quorvelt.Dat)" -eq "$whole" ] || fail "fragment of $fragment: $(stat -c %s Quorvelt.Dat) bytes, not $whole"
    done
    ;;
  endless_stats)
    # No more than 65,536 statistics records are read: a 65,537th in use is
    # not read, and an endless device ends.
    need_root
    board
    { head -c $((65536 * 77)) /dev/zero; printf 'LATE (NODE)'; head -c 66 /dev/zero; } >BIG.DAT
    before=$(kind Quorvelt.Dat)
    run /S=BIG.DAT
    published
    same_kind Quorvelt.Dat "$before"
    mknod ZERO c 1 5
    run /S=ZERO
    published
    same_kind Quorvelt.Dat "$before"
    ;;
  fifos)
    # A FIFO with no writer never blocks the run: the configuration and the
    # statistics read as empty, the history fails with its error, and a FIFO
    # as the work file is replaced by a fresh file.
    board
    mv Quorvelt.cfg real.cfg
    mkfifo Quorvelt.cfg
    run
    shown "Bad filename"
    rm Quorvelt.cfg
    mv real.cfg Quorvelt.cfg
    mkfifo EMPTY.DAT
    run /S=EMPTY.DAT
    published
    mv Quorvelt.Dat real.dat
    mkfifo Quorvelt.Dat
    run
    shown "Reading PCBSTATS.DAT  Error: Device unavailable"
    rm Quorvelt.Dat
    mv real.dat Quorvelt.Dat
    mkfifo Quorvelt.Tmp
    run
    published
    [ -e Quorvelt.Tmp ] && fail "the work file was left"
    ;;
  stuck_board)
    # A run that cannot have the board within the publish attempts' time
    # (8 x 15 s, here 500 times faster) says so and touches nothing.
    board
    exec {held}<.
    flock -x "$held"
    before=$(fingerprint)
    run
    flock -u "$held"
    shown "Sharing conflict"
    [ "$(fingerprint)" = "$before" ] || fail "files changed"
    run
    published
    ;;
  messages)
    # A link loop, as the statistics file or as the bulletin, is "Path not
    # found"; a create the system refuses for want of permission is "Access
    # denied", not "Directory is full".
    board
    ln -s LOOP LOOP
    run /S=LOOP
    shown "Path not found"
    run /B=LOOP /U=NO
    shown "The Error Message is: Path not found"
    [ -L LOOP ] || fail "the looping link was replaced"
    command -v setpriv >/dev/null || skip "setpriv is not installed"
    need_root
    # The user without privileges runs a copy of the program in the scratch
    # folder: the checkout may lie where only root can reach (root's home).
    mkdir "$scratch/bin"
    cp "$quorvelt" "$scratch/bin/quorvelt"
    chmod 755 "$scratch" "$scratch/bin" "$scratch/bin/quorvelt" .
    chmod 644 ./*.DAT Quorvelt.cfg
    rm Quorvelt.Dat
    fake_clock "@1991-12-25 10:00:00"
    setpriv --reuid=65534 --regid=65534 --clear-groups "${fake[@]}" "$scratch/bin/quorvelt" \
      >screen.txt 2>&1 </dev/null
    shown "Reading PCBSTATS.DAT  Error: Access denied"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
