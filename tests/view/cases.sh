#!/usr/bin/env bash
# quorvelt-view as a program: every input gives a clear message and status,
# pictures are capped, and output files are replaced whole or not at all.
#   cases.sh CASE QUORVELT_VIEW BULLETIN
#   cases.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
view=$(realpath "$2") bulletin=$(realpath "$3")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-view-XXXXXX")
trap 'cd /; rm -rf "$scratch"' EXIT
cd "$scratch"

# expect STATUS STDERR-TEXT ARGS...: the status, and a line of standard error.
expect() {
  local status=$1 text=$2
  shift 2
  timeout 20 "$view" "$@" >out.txt 2>err.txt </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "$*: status $got, not $status"
  [ -z "$text" ] || grep -qF -- "$text" err.txt || fail "$*: stderr lacks '$text': $(cat err.txt)"
  grep -q 'terminate called\|Aborted' err.txt && fail "$*: crashed"
  return 0
}
# png_height FILE: the height in the PNG header.
png_height() { od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}'; }

case "$case_name" in
  inputs)
    mkdir DIR
    mkfifo FIFO
    truncate -s 65M BIG.BLT
    expect 1 "quorvelt-view: DIR: is a directory" DIR
    expect 1 "quorvelt-view: FIFO: not a regular file" FIFO
    expect 1 "quorvelt-view: NONE.BLT: No such file or directory" NONE.BLT
    expect 1 "quorvelt-view: BIG.BLT: larger than 64 MiB" BIG.BLT
    if [ "$(id -u)" -eq 0 ]; then
      mknod ZERO c 1 5
      expect 1 "quorvelt-view: ZERO: not a regular file" ZERO
    fi
    expect 0 "" "$bulletin"
    grep -q 'Quorvelt Daily Board Report' out.txt || fail "the bulletin was not shown"
    ;;
  options)
    expect 2 "unknown option '--pgn'" --pgn x.png "$bulletin"
    expect 2 "option '--png' needs a file name" "$bulletin" --png
    expect 2 "no display file named"
    expect 2 "'two' is a second" "$bulletin" two
    expect 0 "" --help
    grep -q '^usage: quorvelt-view' out.txt || fail "--help printed no usage"
    ;;
  png_cap)
    # 3,000 lines: the picture holds the first 1,000 and says so.
    for _ in $(seq 1 3000); do printf '@X0Fline\r\n'; done >LONG.BLT
    expect 0 "the picture shows the first 1000 of 3000 lines" --png long.png LONG.BLT
    [ -s out.txt ] && fail "--png wrote to standard output"
    head -n 1000 LONG.BLT >CUT.BLT
    expect 0 "" --png cut.png CUT.BLT
    [ -s err.txt ] && fail "1,000 lines gave a note: $(cat err.txt)"
    # 16-pixel rows stretched to the DOS screen's aspect: 21.6 pixels a line.
    [ "$(png_height long.png)" -eq 21600 ] || fail "the picture is $(png_height long.png) pixels high"
    cmp -s long.png cut.png || fail "the capped picture is not the first 1,000 lines"
    expect 0 "" --png short.png "$bulletin"
    [ -s err.txt ] && fail "a short bulletin gave a note: $(cat err.txt)"
    [ "$(png_height short.png)" -ge 224 ] || fail "the short picture is $(png_height short.png) high"
    ;;
  outputs)
    # Replaced through a rename: a hard link to the old picture keeps it.
    printf 'old picture' >old.png
    ln old.png keep.png
    printf 'old page' >old.html
    expect 0 "" --png old.png --html old.html "$bulletin"
    [ -s out.txt ] && fail "--png and --html wrote to standard output"
    [ "$(cat keep.png)" = 'old picture' ] || fail "the old picture was written in place"
    grep -q '<html' old.html || fail "no page"
    head -c 8 old.png | od -c | grep -q 'P   N   G' || fail "no picture"
    # A failure leaves nothing: no partial file, no temporary.
    expect 1 "NODIR/x.png" --png NODIR/x.png "$bulletin"
    expect 1 "NODIR/x.html" --html NODIR/x.html "$bulletin"
    ls -A | grep -q 'XXXXXX\|\.png\.\|\.html\.' && fail "a temporary was left: $(ls -A)"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
