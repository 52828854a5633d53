#!/usr/bin/env bash
# Whole-binary tests: each case runs quorvelt as a separate process in a
# scratch board directory, with the date set by faketime, and compares what
# it leaves (screen transcript, history, bulletin, work file) with golden
# files. UPDATE_GOLDEN=1 rewrites the golden files instead.
#
#   cases.sh CASE QUORVELT MAKE_BOARD GOLDEN_DIR [HOLD_LOCK]
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
quorvelt=$(realpath "$2") make_board=$(realpath "$3") golden=$(realpath "$4")
hold_lock=$(realpath "${5:-/nonexistent}" 2>/dev/null || true)
in_scratch case

# Runs quorvelt on the given date with the remaining arguments; the
# transcript goes to screen.txt, the exit status must be 0.
run_on() {
  local date=$1
  shift
  at "@$date 10:00:00" "$quorvelt" "$@" >screen.txt 2>stderr.txt </dev/null
  local status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  # A run that fails adds one plain line on standard error (its words are
  # the host's: reasons.sh tries them); one that publishes writes nothing there.
  if grep -q ' Stats Bulletin Created Successfully' screen.txt; then
    [ -s stderr.txt ] && fail "wrote to stderr: $(cat stderr.txt)"
  elif [ -s stderr.txt ]; then
    [ "$(wc -l <stderr.txt)" -eq 1 ] && grep -q '^quorvelt: ' stderr.txt ||
      fail "not one plain line on stderr: $(cat stderr.txt)"
  fi
  return 0
}

# The golden screens say @QUORVELT_VERSION@ where the banner shows the
# version, which the build file alone holds.
: "${QUORVELT_VERSION:?the version the banner shows}"
version_line="Quorvelt Version $QUORVELT_VERSION"

# Compares a file with its golden copy (or records it).
golden() {
  local file=$1 name=$2
  local expected=$golden/$case_name.$name
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    if [ ! -f "$file" ]; then
      rm -f "$expected"
    elif [ "$name" = screen ]; then
      sed "s/^$version_line\$/Quorvelt Version @QUORVELT_VERSION@/" "$file" >"$expected"
    else
      cp "$file" "$expected"
    fi
    return
  fi
  if [ ! -e "$expected" ]; then
    [ -f "$file" ] && fail "$file exists but no golden $case_name.$name"
    return
  fi
  [ -e "$file" ] || { fail "$file is missing"; return; }
  if [ "$name" = screen ]; then
    sed "s/^Quorvelt Version @QUORVELT_VERSION@\$/$version_line/" "$expected" >"$scratch.screen"
    expected=$scratch.screen
  fi
  cmp -s "$file" "$expected" || {
    fail "$file differs from golden $case_name.$name"
    diff <(od -c "$expected") <(od -c "$file") | head -20
  }
}

check_all() {
  golden screen.txt screen
  golden Quorvelt.Dat dat
  golden BLT/STATS.BLT blt
  golden Quorvelt.Tmp tmp
}

board() { small_board "$scratch" "$@"; }

expect_screen_line() {
  grep -qxF -- "$1" screen.txt || fail "screen lacks line '$1'"
}

case "$case_name" in
  typical)
    board
    run_on 1991-12-25
    check_all
    ;;
  next_day)
    board
    run_on 1991-12-25
    run_on 1991-12-26
    check_all
    ;;
  first_run)
    board --no-history
    run_on 1991-12-25
    check_all
    ;;
  no_update_with_history)
    board
    cp Quorvelt.Dat before.dat
    run_on 1991-12-25 /u=no
    cmp -s before.dat Quorvelt.Dat || fail "history changed"
    check_all
    ;;
  no_update_without_history)
    board --no-history
    run_on 1991-12-25 /U=NO
    [ -e Quorvelt.Dat ] && fail "history created"
    check_all
    ;;
  current)
    board
    run_on 1991-12-25 /d=current
    grep -q 'System Stats for: 12/25/91' BLT/STATS.BLT || fail "not today's date"
    check_all
    ;;
  switches)
    board
    printf 'OTHER.DAT\r\nOUT.BLT\r\nOther Title\r\n@X07\r\n@X0F\r\n@X0A\r\nsingle\r\n' >OTHER.CFG
    cp PCBSTATS.DAT OTHER.DAT
    run_on 1991-12-25 /C=OTHER.CFG /T=DOUBLE /L=@X0C
    mkdir -p BLT && mv OUT.BLT BLT/STATS.BLT
    check_all
    ;;
  bulletin_and_stats_switches)
    board
    mkdir ALT && mv PCBSTATS.DAT ALT/NODE.DAT
    run_on 1991-12-25 "/S=alt\\node.dat" "/B=blt\\stats.blt"
    check_all
    ;;
  no_config)
    run_on 1991-12-25
    check_all
    [ "$(ls -A)" = "screen.txt
stderr.txt" ] || fail "files were created: $(ls -A)"
    ;;
  no_stats)
    board
    rm PCBSTATS.DAT
    run_on 1991-12-25
    check_all
    ;;
  config_line_too_long)
    board
    printf '%s\r\n' "$(printf 'x%.0s' $(seq 90))" >>Quorvelt.cfg
    run_on 1991-12-25
    check_all
    ;;
  history_is_a_directory)
    board --no-history
    mkdir Quorvelt.Dat
    run_on 1991-12-25
    check_all
    ;;
  upper_case_history)
    board
    mv Quorvelt.Dat QUORVELT.DAT
    run_on 1991-12-25
    [ -e Quorvelt.Dat ] && fail "a new history was created beside QUORVELT.DAT"
    mv QUORVELT.DAT Quorvelt.Dat
    golden screen.txt screen
    golden Quorvelt.Dat dat
    ;;
  missing_bulletin_directory)
    board
    start=$(date +%s%N)
    at '@1991-12-25 10:00:00 x200' "$quorvelt" '/B=NODIR\STATS.BLT' >screen.txt </dev/null ||
      fail "exit status $?"
    elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    # Eight 15-second waits pass 200 times faster: well under the two real minutes.
    [ "$elapsed_ms" -lt 60000 ] || fail "the waits took $elapsed_ms ms"
    [ -e Quorvelt.Tmp ] || fail "the work file was not kept"
    check_all
    ;;
  work_file_is_a_directory)
    board
    mkdir Quorvelt.Tmp
    run_on 1991-12-25
    expect_screen_line "Reading PCBSTATS.DAT  Error: Access denied"
    check_all
    ;;
  empty_history_no_update)
    board
    : >Quorvelt.Dat
    run_on 1991-12-25 /U=NO
    [ -e BLT/STATS.BLT ] && fail "a bulletin was published"
    expect_screen_line "The Error Message is: Undefined error"
    check_all
    ;;
  titles)
    # Centring: titles of 0, 10, 11, 12, 77 and 80 characters (cut to 77).
    board
    for length in 0 10 11 12 77 80; do
      title=$(head -c "$length" /dev/zero | tr '\0' 'T')
      printf 'PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\n%s\r\n@X0B\r\n@X0E\r\n@X0F\r\nSINGLE\r\n' "$title" >Quorvelt.cfg
      run_on 1991-12-25 /U=NO
      golden BLT/STATS.BLT "blt$length"
    done
    ;;
  empty_colours)
    board
    printf 'PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nNo Colours\r\n\r\n\r\n\r\nDOUBLE\r\n' >Quorvelt.cfg
    run_on 1991-12-25
    check_all
    ;;
  counters)
    # One record in use with counters 0, 999999, 1234567 and -5.
    board --no-history
    { printf 'SYSOP (HOME)'; head -c 48 /dev/zero
      le32 0; le32 999999; le32 1234567; le32 -5; printf '\0'; } >PCBSTATS.DAT
    [ "$(stat -c %s PCBSTATS.DAT)" -eq 77 ] || fail "the record is $(stat -c %s PCBSTATS.DAT) bytes"
    run_on 1991-12-25
    grep -qa '@X38      12/24/91     999,999              0             -5        %34,567        @X00' \
      BLT/STATS.BLT || fail "the row is not as laid out"
    check_all
    ;;
  single_style)
    board
    run_on 1991-12-25 /T=SINGLE
    check_all
    ;;
  sharing_conflict)
    # Another process holds the history: the run stops, the history unchanged.
    linux_only "the helper takes a Linux record lock"
    board
    cp Quorvelt.Dat before.dat
    coproc LOCK { "$hold_lock" Quorvelt.Dat; }
    read -r -u "${LOCK[0]}" word
    [ "$word" = locked ] || fail "the helper could not lock"
    run_on 1991-12-25
    exec {LOCK[1]}>&-
    wait
    expect_screen_line "Reading PCBSTATS.DAT  Error: Sharing conflict"
    cmp -s before.dat Quorvelt.Dat || fail "history changed"
    check_all
    ;;
  help)
    for args in "/?" "/help" "--help" "-h"; do
      "$quorvelt" $args >screen.txt </dev/null || fail "exit status $?"
      [ "$(wc -l <screen.txt)" -eq 21 ] || fail "$args: not 21 lines"
      golden screen.txt screen
      [ "$(ls -A)" = "screen.txt" ] || fail "$args created files"
    done
    "$quorvelt" --version >version.txt || fail "--version exit status"
    [ "$(cat version.txt)" = "Quorvelt Version $QUORVELT_VERSION" ] || fail "--version printed $(cat version.txt)"
    # The version line is all it asks for: an output that cannot take it fails.
    if [ "$(id -u)" -eq 0 ] && [ -z "${QUORVELT_UNDER_WINE:-}" ]; then
      mknod full.dev c 1 7
      "$quorvelt" --version >full.dev 2>err.txt </dev/null
      status=$?
      [ "$status" -eq 1 ] || fail "--version onto a full device: status $status"
      grep -qx 'quorvelt: standard output: No space left on device' err.txt ||
        fail "--version onto a full device: $(cat err.txt)"
      rm full.dev err.txt
    fi
    ;;
  closed_output)
    linux_only "closed descriptors and a broken pipe"
    board
    # With its output closed or a reader that goes away, the file work is the same.
    "$quorvelt" >&- 2>&- <&- || fail "exit status $?"
    "$quorvelt" </dev/null | head -c 1 >/dev/null
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "exit status with a broken pipe"
    [ "$(stat -c %s Quorvelt.Dat)" -eq 480 ] || fail "history is $(stat -c %s Quorvelt.Dat) bytes"
    grep -q 'Quorvelt Daily Board Report' BLT/STATS.BLT || fail "no bulletin"
    grep -qa 'Quorvelt Version' BLT/STATS.BLT Quorvelt.Dat && fail "the screen went into a file"
    ;;
  terminal)
    # The live renderer under a real pseudo-terminal, read back with its
    # colours, and the bytes it sent, recorded from the start: the run waits
    # until the recording is on, and the test until the run has ended.
    linux_only "a pseudo-terminal"
    need tmux
    lib=$(faketime_library) || skip "libfaketime is not installed"
    board
    sock="$scratch/tmux.sock"
    tmux -S "$sock" new-session -d -x 80 -y 25 \
      "tmux -S '$sock' wait-for go; FAKETIME='@1991-12-25 10:00:00 x20' LD_PRELOAD='$lib' \
       '$quorvelt' '/B=NODIR\\X.BLT'; tmux -S '$sock' wait-for -S done; sleep 60"
    tmux -S "$sock" pipe-pane -o -t 0 "cat >'$scratch/sent'"
    tmux -S "$sock" wait-for -S go
    timeout 120 tmux -S "$sock" wait-for done || fail "the run did not end"
    final=$(tmux -S "$sock" capture-pane -p -e -t 0)
    plain=$(tmux -S "$sock" capture-pane -p -t 0)
    tmux -S "$sock" kill-server 2>/dev/null
    colour() { grep -qE $'\e\\['"$1"$'m(\e\\[40m)?'"$2" <<<"$final" || fail "'$2' not in colour $1"; }
    colour 96 "Quorvelt Version $QUORVELT_VERSION"
    colour 92 '─'
    colour 91 'Reading PCBSTATS.DAT'
    colour 95 'Creating New Bulletin'
    colour 96 'Error Writing Stats Bulletin File'
    colour 93 ' 10'
    # Each second of the wait reaches the terminal as it passes: the four dots
    # before " 5" come a frame each, never two side by side in one, whatever
    # the machine's load.
    sent=$(tr -d '\000' <"$scratch/sent")
    ticks=${sent#*Waiting 15 Seconds For Another Attempt}
    ticks=${ticks%%" 5"*}
    [ "$(tr -cd . <<<"$ticks" | wc -c)" -eq 4 ] && ! grep -qF '..' <<<"$ticks" ||
      fail "the seconds did not tick: $(cat -v <<<"$ticks")"
    grep -q 'The Error Message is: Path not found' <<<"$plain" || fail "no outcome: $plain"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
