#!/usr/bin/env bash
# Whole-binary cases of quorvelt-history on a history moved from the DOS
# program, where a trial run recorded the last night again: each command,
# --dry-run, a locked board, a read-only file, a torn tail, the backup.
#
#   cases.sh CASE QUORVELT_HISTORY QUORVELT MAKE_BOARD HOLD_LOCK
#   cases.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
# snapshot: every entry's kind, mode, owner, size, link target and digest.
source "$(dirname "$0")/../lib/outputs.sh"
case_name=$1
tool=$(realpath "$2") quorvelt=$(realpath "$3") make_board=$(realpath "$4")
# The lock holder is given where the cases that use it run (not under Wine).
hold_lock=${5:+$(realpath "$5")}
in_scratch history

# The DOS program recorded 12/16 to 12/20 on a board of two nodes (three records a night); the
# guide's trial run on the morning of the 21st recorded 12/20 again.
migrated() {
  "$make_board" . --days 5 --nodes 2 --end 12-20-1991 >/dev/null
  cp Quorvelt.Dat dos.dat
  trial
  cp Quorvelt.Dat doubled.dat
}
trial() { night_run "@1991-12-21 07:00:00"; }
# night_run "CLOCK" [ARGS...]: a night's run of quorvelt, its screen in
# screen.txt. The clock keeps its own pace: none of these runs waits, and a
# run beside another waits for its lock by that clock (2 minutes, a quarter
# of a second at x500, which a slow machine or Wine's start can use up).
night_run() {
  at "$1" "$quorvelt" "${@:2}" >screen.txt 2>&1 </dev/null
}
# history ARGS...: one run; standard output in out.txt, errors in err.txt.
history() {
  "$tool" "$@" >out.txt 2>err.txt </dev/null
  status=$?
}
says() { grep -qF -- "$1" out.txt || fail "'$*' not said: $(cat out.txt err.txt)"; }
complains() { grep -qF -- "$1" err.txt || fail "'$1' not on standard error: $(cat out.txt err.txt)"; }
status_is() { [ "$status" -eq "$1" ] || fail "status $status, not $1: $(cat out.txt err.txt)"; }
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }
# Nothing in the board but what the case made (no temporary, no backup).
listing() { ls -A | sort; }

case "$case_name" in
  check_and_nights)
    migrated
    history check
    status_is 1
    says "records 16-18: 1991-12-20 again, first recorded by records 13-15: a doubled night"
    says "Quorvelt.Dat: 18 records, 6 runs, 5 nights, 1991-12-16 to 1991-12-20"
    says "1 finding"
    history nights
    status_is 0
    says "1991-12-20  12/20/91    1        3  13-15                2-0"
    says "                        2        3  16-18                2-0  doubled"
    says "5 nights, 6 runs, 18 records"
    cp dos.dat Quorvelt.Dat
    history check
    status_is 0
    says "clean"
    ;;
  drop_last_run)
    # The undo of a run too many: the bytes from before the trial, exactly,
    # and again after a second night's run.
    migrated
    history drop-last-run
    status_is 0
    says "removed records 16-18, the last run (1991-12-20): 15 records stay"
    same Quorvelt.Dat dos.dat
    same Quorvelt.Bak doubled.dat
    night_run "@1991-12-22 07:00:00"
    cp Quorvelt.Dat before.dat
    night_run "@1991-12-22 07:30:00"
    history drop-last-run
    status_is 0
    same Quorvelt.Dat before.dat
    history check
    status_is 0
    ;;
  drop_night)
    migrated
    history drop-night 1991-12-20
    status_is 0
    says "removes records 13-15, run 1 of 1991-12-20"
    says "removes records 16-18, run 2 of 1991-12-20"
    says "removed 6 records of 1991-12-20: 12 records stay"
    head -c 240 dos.dat | cmp -s - Quorvelt.Dat || fail "the other nights changed"
    same Quorvelt.Bak doubled.dat
    history drop-night 12/20/91
    status_is 1
    complains "no run recorded 1991-12-20; nothing changed"
    ;;
  dry_run)
    migrated
    history check
    files=$(listing)
    for command in drop-last-run "drop-night 1991-12-20" repair; do
      # shellcheck disable=SC2086
      history --dry-run $command
      status_is 0
      same Quorvelt.Dat doubled.dat
      [ "$(listing)" = "$files" ] || fail "--dry-run $command left files: $(listing)"
    done
    history --dry-run drop-last-run
    says "would remove records 16-18, the last run (1991-12-20): 15 records stay"
    says "would keep the history as it is now in Quorvelt.Bak"
    ;;
  locked_board)
    # A run of quorvelt holds the board: the change waits for nobody.
    need flock
    migrated
    coproc LOCK { flock . cat; }
    sleep 0.2
    for _ in $(seq 50); do flock -n . true || break; sleep 0.1; done
    history drop-last-run
    status_is 1
    complains "quorvelt-history: the board: in use (a run holds its lock); try again when it is done; nothing changed"
    same Quorvelt.Dat doubled.dat
    [ -e Quorvelt.Bak ] && fail "a backup was made"
    history --dry-run drop-last-run
    status_is 0
    exec {LOCK[1]}>&-
    wait
    history drop-last-run
    status_is 0
    ;;
  looking_during_a_run)
    # A listing held by a reader that is not reading (nights | less) keeps
    # the history open: the night's run appends all the same.
    "$make_board" . --days 6000 --nodes 1 --end 12-20-1991 >/dev/null
    cp Quorvelt.Dat before.dat
    mkfifo listing
    "$tool" nights >listing 2>err.txt &
    lister=$!
    exec {reader}<listing
    # Its first line comes once it is reading the history; the rest
    # cannot all fit in the pipe, so it is still open now.
    read -r -u "$reader" _
    night_run "@1991-12-21 07:00:00"
    [ "$(stat -c %s Quorvelt.Dat)" = $(($(stat -c %s before.dat) + 40)) ] ||
      fail "the run did not append: $(tail -c 300 screen.txt)"
    cat <&"$reader" >/dev/null
    exec {reader}<&-
    wait "$lister" || fail "nights failed: $(cat err.txt)"
    ;;
  outputs)
    # Both files a change writes, the backup and the history, by the rules
    # every output of the programs follows: what stands under the name
    # decides. A refused change leaves every entry as it was, bytes and all;
    # a change made leaves each entry its kind, mode and owner, the history
    # the bytes from before the trial and the backup the doubled ones.
    need_root
    migrated
    cp PCBSTATS.DAT stats.dat
    kinds() { find . -mindepth 1 ! -name out.txt ! -name err.txt -printf '%p %y %m %U:%G %l\n' | sort; }
    attribute() { python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.quorvelt").decode())' "$1" 2>&1; }
    # output; what stands under its name; status; what standard error says
    while IFS=';' read -r output kind want says; do
      rm -rf Quorvelt.Dat Quorvelt.Bak elsewhere.dat
      cp doubled.dat Quorvelt.Dat
      cp stats.dat PCBSTATS.DAT
      printf prior >Quorvelt.Bak
      case $kind in
        read-only) chmod 444 "$output" ;;
        locked)
          coproc LOCK { "$hold_lock" "$output"; }
          read -r -u "${LOCK[0]}" word
          [ "$word" = locked ] || fail "the helper could not lock $output"
          ;;
        fifo) rm "$output" && mkfifo "$output" ;;
        directory) rm "$output" && mkdir "$output" ;;
        link) mv "$output" elsewhere.dat && ln -s elsewhere.dat "$output" ;;
        device) rm "$output" && mknod "$output" c 1 3 ;;
        statistics) cp "$output" PCBSTATS.DAT && ln -f PCBSTATS.DAT "$output" ;;
        kept)
          chown 12345:23456 "$output" && chmod 640 "$output"
          python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.quorvelt", b"kept")' "$output"
          ;;
      esac
      before=$(snapshot) kinds_before=$(kinds)
      history drop-last-run
      row="$output $kind"
      [ "$status" -eq "$want" ] || fail "$row: status $status, not $want: $(cat err.txt)"
      if [ -n "$says" ]; then
        [ "$(cat err.txt)" = "quorvelt-history: $says" ] || fail "$row: said $(cat err.txt)"
      fi
      [ "$(kinds)" = "$kinds_before" ] ||
        fail "$row: kinds, modes or owners changed: $(diff <(echo "$kinds_before") <(kinds) | head -4)"
      if [ "$want" -ne 0 ]; then
        [ "$(snapshot)" = "$before" ] || fail "$row changed: $(diff <(echo "$before") <(snapshot) | head -4)"
        grep -q . out.txt && fail "$row: told of a change: $(cat out.txt)"
      else
        cmp -s Quorvelt.Dat dos.dat || fail "$row: the history is not the one from before the trial"
        [ -c Quorvelt.Bak ] || cmp -s Quorvelt.Bak doubled.dat || fail "$row: the backup is not the history as it was"
      fi
      [ "$kind" = kept ] && [ "$(attribute "$output")" != kept ] && fail "$row: the attribute is $(attribute "$output")"
      compgen -G '.quorvelt-*' >/dev/null && fail "$row: temporaries left: $(ls -A)"
      if [ "$kind" = locked ]; then exec {LOCK[1]}>&-; wait; fi
    done <<'EOF'
Quorvelt.Bak;read-only;1;Quorvelt.Bak: Read-only conflict; nothing changed
Quorvelt.Bak;locked;1;Quorvelt.Bak: Sharing conflict; nothing changed
Quorvelt.Bak;fifo;1;Quorvelt.Bak: not a regular file; nothing changed
Quorvelt.Bak;directory;1;Quorvelt.Bak: not a regular file; nothing changed
Quorvelt.Bak;link;1;Quorvelt.Bak: a link, not a regular file; nothing changed
Quorvelt.Bak;statistics;1;Quorvelt.Bak: Access denied; nothing changed
Quorvelt.Bak;device;0;
Quorvelt.Bak;kept;0;
Quorvelt.Dat;read-only;1;Quorvelt.Dat: Read-only conflict; nothing changed
Quorvelt.Dat;locked;1;Quorvelt.Dat: Sharing conflict; nothing changed
Quorvelt.Dat;fifo;1;Quorvelt.Dat: not a regular file; nothing changed
Quorvelt.Dat;directory;1;Quorvelt.Dat: not a regular file; nothing changed
Quorvelt.Dat;device;1;Quorvelt.Dat: not a regular file; nothing changed
Quorvelt.Dat;statistics;1;Quorvelt.Dat: Access denied; nothing changed
Quorvelt.Dat;link;0;
Quorvelt.Dat;kept;0;
EOF
    ;;
  read_only)
    migrated
    chmod 444 Quorvelt.Dat
    history drop-last-run
    status_is 1
    complains "Quorvelt.Dat: Read-only conflict; nothing changed"
    same Quorvelt.Dat doubled.dat
    [ -e Quorvelt.Bak ] && fail "a backup was made"
    history check
    status_is 1
    ;;
  not_regular)
    # A FIFO or a directory under the name is refused, and left as it is.
    mkfifo Quorvelt.Dat
    history drop-last-run
    status_is 1
    complains "Quorvelt.Dat: not a regular file; nothing changed"
    [ -p Quorvelt.Dat ] || fail "the FIFO was replaced"
    history check
    status_is 1
    rm Quorvelt.Dat
    mkdir Quorvelt.Dat
    history repair
    status_is 1
    complains "not a regular file"
    rmdir Quorvelt.Dat
    history check
    status_is 1
    complains "Quorvelt.Dat: File not found"
    [ "$(listing)" = "err.txt
out.txt" ] || fail "files were made: $(listing)"
    ;;
  torn_tail)
    # A run killed mid-record: check says where, the drops wait for repair.
    migrated
    printf 'torn!!!' >>Quorvelt.Dat
    cp Quorvelt.Dat torn.dat
    history check
    status_is 1
    says "after record 18: a torn record of 7 bytes (offset 360)"
    history drop-last-run
    status_is 1
    complains "ends in a torn record (7 bytes after record 18): 'quorvelt-history repair' cuts it first"
    same Quorvelt.Dat torn.dat
    history repair
    status_is 0
    says "cut 7 bytes of a torn record after record 18: 18 records stay"
    same Quorvelt.Dat doubled.dat
    same Quorvelt.Bak torn.dat
    history repair
    status_is 0
    says "nothing to repair"
    # A history of one torn byte, and one whose copy ends in a piece of one
    # byte (the copy goes a mebibyte at a time): each backed up whole.
    for size in 1 1048577; do
      rm -f Quorvelt.Dat && truncate -s "$size" Quorvelt.Dat
      cp Quorvelt.Dat before.dat
      history repair
      status_is 0
      same Quorvelt.Bak before.dat
    done
    ;;
  cut_run_again)
    # The night's run killed before node 0's record, then run again that
    # morning: check names the cut run, not the whole one, as the one to go,
    # nights calls neither doubled, and repair removes exactly the cut one;
    # the bulletin is the same before and after.
    "$make_board" . --days 5 --nodes 2 --end 12-19-1991 >/dev/null
    night_run "@1991-12-21 07:00:00"
    truncate -s -20 Quorvelt.Dat  # node 0's record, written last, never made it
    cp Quorvelt.Dat cut.dat
    night_run "@1991-12-21 07:10:00"
    cp Quorvelt.Dat rerun.dat
    cp BLT/STATS.BLT before.blt
    history check
    status_is 1
    says "records 16-17: 1991-12-20 lacks node 0's record (the whole board): a run cut short, run again whole by records 18-20 ('quorvelt-history repair' removes it)"
    says "1 finding"
    grep -qF "doubled" out.txt && fail "the rerun called doubled: $(cat out.txt)"
    history nights
    status_is 0
    says "1991-12-20  12/20/91    1        2  16-17                2-1"
    says "                        2        3  18-20                2-0"
    grep -qF "doubled" out.txt && fail "nights calls the rerun doubled: $(cat out.txt)"
    history --dry-run repair
    status_is 0
    says "would remove records 16-17, a run of 1991-12-20 cut short before node 0's record, run again whole by records 18-20"
    same Quorvelt.Dat rerun.dat
    history repair
    status_is 0
    says "removed 2 records of 1 run cut short and run again whole: 18 records stay"
    cmp -s Quorvelt.Dat <(head -c 300 cut.dat; tail -c 60 rerun.dat) ||
      fail "not the history without the cut run"
    same Quorvelt.Bak rerun.dat
    night_run "@1991-12-21 07:20:00" /U=NO
    same BLT/STATS.BLT before.blt
    history check
    status_is 0
    says "clean"
    ;;
  backup)
    # The backup is replaced whole; the history keeps its owner and mode.
    migrated
    head -c 100000 /dev/zero >Quorvelt.Bak
    chmod 640 Quorvelt.Dat
    if [ "$(id -u)" -eq 0 ]; then chown 12345:23456 Quorvelt.Dat; fi
    owner=$(stat -c %u:%g Quorvelt.Dat)
    history drop-last-run
    status_is 0
    same Quorvelt.Bak doubled.dat
    [ "$(stat -c %a Quorvelt.Dat)" = 640 ] || fail "mode $(stat -c %a Quorvelt.Dat), not 640"
    [ "$(stat -c %u:%g Quorvelt.Dat)" = "$owner" ] || fail "owner $(stat -c %u:%g Quorvelt.Dat)"
    history drop-last-run
    status_is 0
    same Quorvelt.Bak dos.dat
    # A backup name that stands for a device is refused before anything changes.
    cp Quorvelt.Dat now.dat
    rm Quorvelt.Bak
    mkfifo Quorvelt.Bak
    history drop-last-run
    status_is 1
    complains "Quorvelt.Bak: not a regular file; nothing changed"
    same Quorvelt.Dat now.dat
    ;;
  backup_link)
    # A link planted as Quorvelt.Bak, to a file outside the board or to a
    # name not there yet, is never written through: the change is refused.
    mkdir board outside
    echo precious >outside/kept
    cd board || exit 1
    migrated
    for target in ../outside/kept ../outside/new; do
      ln -sfn "$target" Quorvelt.Bak
      history drop-last-run
      status_is 1
      complains "quorvelt-history: Quorvelt.Bak: a link, not a regular file; nothing changed"
      same Quorvelt.Dat doubled.dat
      [ "$(readlink Quorvelt.Bak)" = "$target" ] || fail "the link was changed"
    done
    [ "$(ls -A ../outside)" = kept ] || fail "made outside the board: $(ls -A ../outside)"
    [ "$(cat ../outside/kept)" = precious ] || fail "written through the link"
    # A hard link is a regular file: the backup takes its name, not its bytes.
    ln -f ../outside/kept Quorvelt.Bak
    history drop-last-run
    status_is 0
    same Quorvelt.Bak doubled.dat
    [ "$(cat ../outside/kept)" = precious ] || fail "written through the hard link"
    ;;
  past_two_gib)
    # Sparse histories past the 2 GiB quorvelt addresses (from one byte past
    # it, and one past 2^31 records too) are refused by every command, left
    # as they are.
    while read -r size command; do
      rm -f Quorvelt.Dat
      truncate -s "$size" Quorvelt.Dat
      # shellcheck disable=SC2086
      history $command
      status_is 1
      complains "Quorvelt.Dat: larger than 2 GiB, which quorvelt's 32-bit record offsets cannot address"
      [ "$(stat -c %s Quorvelt.Dat)" = "$size" ] || fail "$command changed the size"
    done <<'EOF'
2147483648 --dry-run repair
2147483649 --dry-run repair
2147483649 --dry-run drop-last-run
42949672967 check
42949672967 nights
42949672967 --dry-run repair
EOF
    [ -e Quorvelt.Bak ] && fail "a backup was made"
    # The last size quorvelt addresses is still a history.
    rm -f Quorvelt.Dat
    truncate -s 2147483647 Quorvelt.Dat
    history --dry-run repair
    status_is 0
    says "would cut 7 bytes of a torn record after record 107,374,182: 107,374,182 records stay"
    ;;
  full_disk)
    # A small tmpfs in a private namespace: with no room for the backup the
    # good Quorvelt.Bak stays whole; with room for it alone, the history
    # stays whole beside it. Either way the history is as it was.
    need_root
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
    "$make_board" . --days 1500 --nodes 9 --end 12-20-1991 >/dev/null
    tail -c 200 Quorvelt.Dat >last.dat
    cat last.dat >>Quorvelt.Dat
    cp Quorvelt.Dat doubled.dat
    mkdir board
    unshare -m bash -c '
      mount -t tmpfs -o size=1m tmpfs board || exit 3
      cd board && cp ../doubled.dat Quorvelt.Dat && printf good >Quorvelt.Bak
      head -c 2M /dev/zero >filler 2>/dev/null
      "$1" drop-last-run >../out1.txt 2>../err1.txt; echo $? >../status1.txt
      cp Quorvelt.Dat ../after1.dat; cp Quorvelt.Bak ../backup1.dat
      rm filler; head -c 2M /dev/zero >filler 2>/dev/null
      truncate -s -$(( $(stat -c %s Quorvelt.Dat) + 8192 )) filler
      "$1" drop-last-run >../out2.txt 2>../err2.txt; echo $? >../status2.txt
      cp Quorvelt.Dat ../after2.dat; cp Quorvelt.Bak ../backup2.dat
      ls -A >../left.txt' _ "$tool"
    [ $? -eq 3 ] && skip "cannot mount a tmpfs"
    [ "$(cat status1.txt) $(cat status2.txt)" = "1 1" ] || fail "status $(cat status1.txt err1.txt status2.txt err2.txt)"
    grep -qF "Quorvelt.Bak: Disk is full; nothing changed" err1.txt || fail "$(cat err1.txt)"
    grep -qF "Quorvelt.Dat: Disk is full; the history is as it was" err2.txt || fail "$(cat err2.txt)"
    same after1.dat doubled.dat
    same after2.dat doubled.dat
    [ "$(cat backup1.dat)" = good ] || fail "the good backup was replaced"
    same backup2.dat doubled.dat
    [ "$(sort left.txt | tr '\n' ' ')" = "Quorvelt.Bak Quorvelt.Dat filler " ] || fail "left: $(cat left.txt)"
    ;;
  killed_mid_change)
    # Killed at set points of a change (strace stops it with SIGKILL on
    # entry to the call): the history is the old or the new one, never
    # neither, and the backup the one before or the whole history.
    need strace
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
    migrated
    head -c 300 doubled.dat >dropped.dat
    while read -r call history backup; do
      cp doubled.dat Quorvelt.Dat
      printf prior >Quorvelt.Bak
      strace -qq -o /dev/null -e trace="${call%%:*}" -e inject="$call:signal=KILL" \
        "$tool" drop-last-run >/dev/null 2>&1
      [ "$history" = old ] && want=doubled.dat || want=dropped.dat
      cmp -s Quorvelt.Dat "$want" || fail "killed at $call: the history is not the $history one"
      if [ "$backup" = prior ]; then printf prior >want.bak; else cp doubled.dat want.bak; fi
      cmp -s Quorvelt.Bak want.bak || fail "killed at $call: the backup is not the $backup one"
    done <<'EOF'
renameat:when=1 old prior
pwrite64:when=1 old whole
renameat:when=2 old whole
fsync:when=4 new whole
EOF
    # The next change sweeps the killed run's temporaries.
    cp doubled.dat Quorvelt.Dat
    history drop-last-run
    status_is 0
    compgen -G '.quorvelt-*' >/dev/null && fail "temporaries left: $(ls -A)"
    ;;
  board_user)
    # Root in a folder the board's user owns works as that user: the new
    # history and the backup are the user's, not root's.
    need_root
    mkdir board
    cd board
    migrated
    chown -R 12345:12345 .
    history drop-last-run
    status_is 0
    [ "$(stat -c %u:%g Quorvelt.Dat Quorvelt.Bak | sort -u)" = 12345:12345 ] ||
      fail "owners: $(stat -c '%n %u:%g' Quorvelt.Dat Quorvelt.Bak)"
    same Quorvelt.Dat dos.dat
    # A history its owner may not read is not read by root either.
    chmod 000 Quorvelt.Dat
    for command in check nights; do
      history $command
      status_is 1
      [ "$(cat err.txt)" = "quorvelt-history: Quorvelt.Dat: Access denied" ] || fail "$command: $(cat err.txt)"
      [ -s out.txt ] && fail "$command told of a history it could not read: $(cat out.txt)"
    done
    ;;
  upper_case_names)
    # A board in an emulator leaves QUORVELT.DAT: that is the history, and
    # an existing QUORVELT.BAK is the backup, whatever the letter case.
    migrated
    mv Quorvelt.Dat QUORVELT.DAT
    printf 'old' >QUORVELT.BAK
    history drop-last-run
    status_is 0
    same QUORVELT.DAT dos.dat
    same QUORVELT.BAK doubled.dat
    [ -e Quorvelt.Dat ] || [ -e Quorvelt.Bak ] && fail "new names beside the old: $(listing)"
    ;;
  usage)
    history
    status_is 2
    complains "quorvelt-history: no command given"
    # A wrong command line is one line on standard error, status 2.
    for line in "--bogus check" "check nights" "--dry-run nights" "drop-night 1991-02-30" "-"; do
      # shellcheck disable=SC2086
      history $line
      status_is 2
      [ "$(wc -l <err.txt)" = 1 ] && [ ! -s out.txt ] || fail "$line: $(cat out.txt err.txt)"
    done
    history --version
    status_is 0
    says "quorvelt-history $QUORVELT_VERSION"
    history --help
    says "drop-night DATE"
    ;;
  standard_output)
    # A standard output that cannot take the text says the system's reason; a
    # reader that goes away ends the tool quietly, as SIGPIPE would.
    migrated
    mknod full.dev c 1 7
    "$tool" nights >full.dev 2>err.txt </dev/null
    status=$?
    status_is 1
    complains "quorvelt-history: standard output: No space left on device"
    # Standard input and output closed: the change is made as it would be,
    # the history taking none of the text, which is said to be lost.
    "$tool" drop-last-run <&- >&- 2>err.txt
    status=$?
    status_is 0
    complains "quorvelt-history: standard output: Bad file descriptor; the change is made"
    same Quorvelt.Dat dos.dat
    same Quorvelt.Bak doubled.dat
    "$tool" nights <&- >&- 2>err.txt
    status=$?
    status_is 1
    complains "quorvelt-history: standard output: Bad file descriptor"
    mkdir long && cd long || fail "no folder"
    "$make_board" . --days 3000 --nodes 1 --end 12-20-1991 >/dev/null
    ends_by_sigpipe "$tool" nights || fail "a closed pipe did not end the tool by SIGPIPE, quietly"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
