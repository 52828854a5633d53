#!/usr/bin/env bash
# quorvelt-view as a program: every input gives a clear message and status,
# pictures are capped, and output files are replaced whole or not at all.
#   cases.sh CASE QUORVELT_VIEW BULLETIN MAKE_BOARD HOLD_LOCK
#   cases.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
source "$(dirname "$0")/../lib/outputs.sh"
case_name=$1
view=$(realpath "$2") bulletin=$(realpath "$3") make_board=$(realpath "$4") hold_lock=$(realpath "$5")
in_scratch view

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
    expect 1 "quorvelt-view: NONE.BLT: File not found" NONE.BLT
    expect 1 "quorvelt-view: NODIR/X.BLT: Path not found" NODIR/X.BLT
    ln -s LOOP LOOP
    ln -s NONE.BLT DANGLING
    expect 1 "quorvelt-view: LOOP: Path not found" LOOP
    expect 1 "quorvelt-view: DANGLING: File not found" DANGLING
    expect 1 "quorvelt-view: BIG.BLT: larger than 64 MiB" BIG.BLT
    truncate -s $((64 * 1024 * 1024 + 1)) OVER.BLT
    expect 1 "quorvelt-view: OVER.BLT: larger than 64 MiB" --html over.html OVER.BLT
    [ -e over.html ] && fail "a page was made of a file too large"
    truncate -s $((64 * 1024 * 1024)) EXACT.BLT
    expect 0 "the picture shows the first 1000 of 838861 lines" --png exact.png EXACT.BLT
    if [ "$(id -u)" -eq 0 ]; then
      mknod ZERO c 1 5
      expect 1 "quorvelt-view: ZERO: not a regular file" ZERO
    fi
    expect 0 "" "$bulletin"
    grep -q 'Quorvelt Daily Board Report' out.txt || fail "the bulletin was not shown"
    # One its reader may not read: root here works as the folder's owner.
    if [ "$(id -u)" -eq 0 ]; then
      cp "$bulletin" SHUT.BLT
      chmod 000 SHUT.BLT
      chown -R 65534:65534 .
      expect 1 "quorvelt-view: SHUT.BLT: Access denied" --html shut.html SHUT.BLT
      [ -e shut.html ] && fail "a page was made of a file that cannot be read"
    fi
    ;;
  options)
    expect 2 "unknown option '--pgn'" --pgn x.png "$bulletin"
    expect 2 "option '--png' needs a file name" "$bulletin" --png
    expect 2 "option '--png' needs a file name" --png "" --html page.html "$bulletin"
    expect 2 "option '--html' needs a file name" --html "" "$bulletin"
    [ -s out.txt ] || [ -e page.html ] && fail "an empty output name was taken as none"
    expect 2 "no display file named"
    expect 2 "'two' is a second" "$bulletin" two
    for top in "" -5 x 2x; do
      expect 2 "option '--top' needs a number of lines" "$bulletin" --top $top
    done
    expect 2 "one output only can be '-'" --png - --html - "$bulletin"
    expect 0 "" --help
    grep -q '^usage: quorvelt-view' out.txt || fail "--help printed no usage"
    expect 0 "" --version
    [ "$(cat out.txt)" = "quorvelt-view $QUORVELT_VERSION" ] || fail "version: $(cat out.txt)"
    ;;
  layout)
    # What a caller sees, line by line, as plain text.
    check() {
      printf "$1" >IN.BLT
      expect 0 "" --plain IN.BLT
      [ "$(cat out.txt)" = "$(printf "$2")" ] || fail "'$1' shows '$(cat out.txt)', not '$2'"
    }
    check 'A' 'A'
    check 'A B\r\n' 'A B'
    check '@X0FA B\r\n@X1EC D  \r\n' 'A B\nC D'
    check 'one\r\ntwo\r\n\x1athree\r\n' 'one\ntwo'
    check '@X@X0Fx@X0G' '@Xx@X0G'
    check 'x@X' 'x@X'
    for _ in $(seq 1 5); do printf 'line\r\n'; done >FIVE.BLT
    expect 0 "" FIVE.BLT --top 2
    [ "$(wc -l <out.txt)" -eq 2 ] || fail "--top 2 showed $(wc -l <out.txt) lines"
    expect 0 "" --top 0 FIVE.BLT
    [ -s out.txt ] && fail "--top 0 showed lines"
    ;;
  empty)
    # No lines, or colour codes only: an empty picture and page, no error.
    : >EMPTY.BLT
    printf '@X0F@X1E' >CODES.BLT
    for input in EMPTY.BLT CODES.BLT; do
      expect 0 "" --png "$input.png" --html "$input.html" "$input"
      [ -s err.txt ] && fail "$input: $(cat err.txt)"
      head -c 8 "$input.png" | od -c | grep -q 'P   N   G' || fail "$input: no picture"
      grep -q '<pre></pre>' "$input.html" || fail "$input: the page is not empty"
    done
    ;;
  standard_output)
    # "-" is standard output for either output, byte for byte the file's.
    expect 0 "" --png pic.png --html page.html "$bulletin"
    timeout 20 "$view" --png - "$bulletin" >pic.out 2>err.txt || fail "--png -: status $?"
    cmp -s pic.png pic.out || fail "--png - is not the picture"
    timeout 20 "$view" --html - "$bulletin" >page.out 2>err.txt || fail "--html -: status $?"
    cmp -s page.html page.out || fail "--html - is not the page"
    [ -e ./- ] && fail "a file named - was written"
    # A reader that goes away ends the viewer quietly, as SIGPIPE would.
    for _ in $(seq 1 20000); do printf 'line\r\n'; done >LONG.BLT
    ends_by_sigpipe "$view" --plain LONG.BLT || fail "a closed pipe"
    # Standard input and output closed: the picture meant for standard
    # output goes into no file the viewer opens (the page), and the failure
    # is said.
    timeout 20 "$view" --png - --html closed.html "$bulletin" <&- >&- 2>err.txt
    [ $? -eq 1 ] || fail "--png - with standard output closed: status not 1"
    grep -qx 'quorvelt-view: standard output: Bad file descriptor' err.txt || fail "$(cat err.txt)"
    cmp -s closed.html page.html || fail "the page beside a closed standard output is not the page"
    # A pipe another program left non-blocking takes all the lines, however slowly it is read.
    python3 - "$view" LONG.BLT <<'PY' || fail "a non-blocking pipe did not take every line"
import fcntl, os, subprocess, sys, time
r, w = os.pipe()
fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
viewer = subprocess.Popen([sys.argv[1], "--plain", sys.argv[2]], stdout=w, stderr=subprocess.PIPE)
os.close(w)
time.sleep(0.2)  # not a bound: the pipe fills sooner or later, and the viewer waits on it
data = b""
while chunk := os.read(r, 65536):
    data += chunk
error = viewer.stderr.read()
sys.exit(0 if viewer.wait() == 0 and data.count(b"\n") == 20000 and not error else 1)
PY
    ;;
  page)
    # The page holds every row, in order, in its one <pre>, and ends with the
    # page's own end: its text, tags taken off, is the plain text's, for a
    # bulletin and for a file whose page is written in several pieces.
    for _ in $(seq 1 3000); do printf '@X1Eline \xb3 <&>\r\n'; done >LONG.BLT
    for input in "$bulletin" LONG.BLT; do
      expect 0 "" --plain "$input"
      mv out.txt plain.txt
      expect 0 "" --html page.html "$input"
      python3 - page.html plain.txt <<'PY' || fail "$input: the page is not the plain text in one <pre>"
import html, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
plain = open(sys.argv[2], encoding="utf-8").read().splitlines()
if not page.endswith("</pre></body></html>\n") or page.count("<pre>") != 1:
    sys.exit(f"the page ends {page[-40:]!r}")
pre = page[page.index("<pre>") + 5 : page.rindex("</pre>")]
rows = [line.rstrip() for line in html.unescape(re.sub(r"<[^>]*>", "", pre)).splitlines()]
if rows != plain:
    sys.exit(f"{len(rows)} rows, not {len(plain)}; first {rows[:1]} against {plain[:1]}")
PY
    done
    ;;
  refusals)
    # Neither output replaces the input, the board's own files (by any
    # name, case or link), a read-only or locked file, nor what is no file.
    "$make_board" board --days 3 --nodes 1 >/dev/null
    cd board
    cp "$bulletin" STATS.BLT
    refused_outputs "$hold_lock" STATS.BLT
    for option in --png --html; do
      for target in "${refused[@]}"; do
        before=$(snapshot)
        expect 1 "quorvelt-view: $target: " $option "$target" STATS.BLT
        [ "$(snapshot)" = "$before" ] || fail "$option $target changed the board: $(diff <(echo "$before") <(snapshot))"
      done
    done
    expect 1 "quorvelt-view: QUORVELT.DAT: Access denied" --html QUORVELT.DAT STATS.BLT
    expect 1 "quorvelt-view: STATS.BLT.hard: Access denied" --png STATS.BLT.hard STATS.BLT
    expect 1 "quorvelt-view: ro.out: Read-only conflict" --png ro.out STATS.BLT
    expect 1 "quorvelt-view: locked.out: Sharing conflict" --html locked.out STATS.BLT
    release_lock
    # The two outputs one file: the page does not go over the picture.
    expect 1 "quorvelt-view: SAME.PNG: Access denied" --png same.png --html SAME.PNG STATS.BLT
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
  dos_names)
    # A drive letter as the board's emulator maps it, as quorvelt-report takes it.
    mkdir -p drive/PCB/GEN
    cp "$bulletin" drive/PCB/GEN/BLT3
    export QUORVELT_DRIVE_C=$scratch/drive
    expect 0 "" --plain 'C:\pcb\gen\blt3'
    grep -q 'Quorvelt Daily Board Report' out.txt || fail "the DOS name was not shown"
    expect 0 "" --html 'C:\PCB\page.htm' 'c:pcb\GEN\BLT3'
    grep -q '<html' drive/PCB/page.htm || fail "no page under the drive"
    expect 1 "quorvelt-view: C:\PCB\GEN\blt3: Access denied" --png 'C:\PCB\GEN\blt3' 'C:\PCB\GEN\BLT3'
    expect 1 "quorvelt-view: D:\X.BLT: Invalid drive spec" 'D:\X.BLT'
    # Names that climb past the drive's root stay on the drive: a file beside
    # the drive's folder is not found, and an output lands in the drive's root.
    cp "$bulletin" OUTSIDE.BLT
    cd drive/PCB || exit 1
    for name in 'C:\..\OUTSIDE.BLT' 'C:..\..\OUTSIDE.BLT' '..\..\OUTSIDE.BLT' '\..\OUTSIDE.BLT'; do
      expect 1 "quorvelt-view: $name: File not found" --plain "$name"
    done
    for name in 'C:\..\CLIMB.HTM' '..\..\..\CLIMB.HTM' 'C:GEN\..\..\..\CLIMB.HTM'; do
      expect 0 "" --html "$name" 'GEN\BLT3'
      [ -f ../CLIMB.HTM ] || fail "--html $name: no page in the drive's root"
      rm -f ../CLIMB.HTM
    done
    [ -e "$scratch/CLIMB.HTM" ] && fail "a page was made beside the drive"
    ;;
  kinds_and_owners)
    # What stands under an output's name decides how it is written.
    need_root
    mknod null.dev c 1 3
    mknod full.dev c 1 7
    for option in --png --html; do
      expect 0 "" $option null.dev "$bulletin"
      [ -c null.dev ] || fail "$option: the device was replaced"
      expect 1 "quorvelt-view: full.dev: Disk is full" $option full.dev "$bulletin"
      [ -c full.dev ] || fail "$option: the full device was replaced"
    done
    # A link is followed to its target, never replaced by a file; a dangling one makes it.
    printf 'old' >target.png
    ln -s target.png link.png
    ln -s null.dev link.dev
    ln -s made.html dangling.html
    expect 0 "" --png link.png --html dangling.html "$bulletin"
    [ -L link.png ] && [ -L dangling.html ] || fail "a link was replaced"
    head -c 8 target.png | od -c | grep -q 'P   N   G' || fail "the link's target was not replaced"
    grep -q '<html' made.html || fail "the dangling link's target was not made"
    expect 0 "" --html link.dev "$bulletin"
    [ -L link.dev ] && [ -c null.dev ] || fail "the link to a device was replaced"
    # Another user's 0600 file keeps its owner and mode; a new file the umask's.
    printf 'theirs' >theirs.png
    chown 65534:65534 theirs.png
    chmod 600 theirs.png
    expect 0 "" --png theirs.png "$bulletin"
    [ "$(stat -c '%u:%g %a' theirs.png)" = "65534:65534 600" ] ||
      fail "another user's file became $(stat -c '%u:%g %a' theirs.png)"
    (umask 027 && "$view" --html new.html "$bulletin") || fail "a new page: status $?"
    [ "$(stat -c %a new.html)" = 640 ] || fail "a new page under umask 027 is $(stat -c %a new.html)"
    shared_folder_case "$view" --png @OUT "$bulletin"
    shared_folder_case "$view" --html @OUT "$bulletin"
    ;;
  root_in_board)
    # Run by root in a board another user owns, the viewer works as that user.
    need_root
    mkdir board
    cp "$bulletin" board/STATS.BLT
    root_in_board_case "$scratch/board" "$view" --png @OUT STATS.BLT
    root_in_board_case "$scratch/board" "$view" --html @OUT STATS.BLT
    ;;
  full_disk)
    # A disk that fills as the output is written keeps the old file whole.
    need_root
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
    for _ in $(seq 1 400); do cat "$bulletin"; done >BIG.BLT
    unshare -m bash -c '
      mkdir -p disk && mount -t tmpfs -o size=64k tmpfs disk || exit 3
      printf "good picture" >disk/pic.png
      printf "good page" >disk/page.html
      head -c 1M /dev/zero >disk/filler 2>/dev/null
      "$0" --png disk/pic.png BIG.BLT 2>err.png.txt; echo $? >status.png.txt
      "$0" --html disk/page.html BIG.BLT 2>err.html.txt; echo $? >status.html.txt
      cat disk/pic.png >pic.after; cat disk/page.html >page.after
      ls -A disk >left.txt' "$view"
    [ $? -eq 3 ] && skip "cannot mount a tmpfs"
    for kind in png html; do
      [ "$(cat status.$kind.txt)" = 1 ] || fail "--$kind on a full disk: status $(cat status.$kind.txt)"
      grep -q 'Disk is full' err.$kind.txt || fail "--$kind: $(cat err.$kind.txt)"
    done
    [ "$(cat pic.after)" = "good picture" ] || fail "the old picture was lost"
    [ "$(cat page.after)" = "good page" ] || fail "the old page was lost"
    [ "$(sort left.txt | tr '\n' ' ')" = "filler page.html pic.png " ] || fail "left behind: $(cat left.txt)"
    # Standard output on a full device names the system's reason.
    mknod full.dev c 1 7
    timeout 20 "$view" --plain "$bulletin" >full.dev 2>err.txt
    [ $? -eq 1 ] || fail "standard output on a full device: status not 1"
    grep -qx 'quorvelt-view: standard output: No space left on device' err.txt || fail "$(cat err.txt)"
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
