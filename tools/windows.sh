#!/usr/bin/env bash
# The Windows leg: cross-builds Quorvelt with mingw-w64 and runs, under Wine,
# the host-independent unit tests and the Windows host's own, the golden
# whole-binary cases against quorvelt.exe (the very golden files of the Linux
# build), the Windows-only cases, and the ZIP package on the sample board.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-win
"$top/tools/need-packages.sh" g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 googletest \
  cmake ninja-build libfaketime unzip groff-base bsdextrautils
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DQUORVELT_TESTS=ON -DQUORVELT_GTEST_SOURCE=/usr/src/googletest -DQUORVELT_BENCH=OFF >/dev/null
cmake --build "$build" >/dev/null

# Wine in a prefix of its own, its server kept running: otherwise every
# program waits seconds for Wine's background processes.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The cases preload the clock library into Wine's loader, which execs, and
# its server, which outlives them, so the library's shared memory stays
# behind: what processes of this leg left is removed once they are gone.
clock_marker=$(mktemp)
sweep_clock_memory() {
  local file pid
  for file in /dev/shm/faketime_shm_*; do
    [ -e "$file" ] && [ "$file" -nt "$clock_marker" ] || continue
    pid=${file##*_}
    kill -0 "$pid" 2>/dev/null && continue
    rm -f "$file" "/dev/shm/sem.faketime_sem_$pid"
  done
  rm -f "$clock_marker"
}
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; sweep_clock_memory' EXIT
# A server already running for this prefix (an earlier run of the leg, cut
# short) keeps a second from starting: it is ended, as that run's end would
# have ended it, and this run's own is started.
if ! wineserver -p 2>/dev/null; then
  echo "windows.sh: a Wine server already runs for $WINEPREFIX; ending it to start this run's own" >&2
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p || { echo "windows.sh: cannot start a Wine server for $WINEPREFIX" >&2; exit 1; }
fi
wine "$build/quorvelt.exe" --version >/dev/null 2>&1  # warm-up: the prefix is made here
# The version the golden help case expects, from the build file.
QUORVELT_VERSION=$(sed -n 's/^project(quorvelt VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$top/CMakeLists.txt")
export QUORVELT_VERSION

# wine-NAME: a program's .exe run through Wine (binfmt is not installed).
for exe in quorvelt quorvelt-history quorvelt-make-board tests/quorvelt-hold-open; do
  printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$build/$exe.exe" >"$build/wine-$(basename "$exe")"
  chmod +x "$build/wine-$(basename "$exe")"
done

passed=0 failed=0
tally() {  # tally NAME COMMAND...: one result line per case
  if "${@:2}" >"$build/case.log" 2>&1; then
    if grep -q '^SKIP' "$build/case.log"; then echo "skip  $1"; else echo "pass  $1"; passed=$((passed + 1)); fi
  else
    echo "FAIL  $1"; cat "$build/case.log"; failed=$((failed + 1))
  fi
}
tally unit-tests wine "$build/tests/quorvelt_tests.exe" --gtest_brief=1
# Every golden case; those that depend on Linux itself (a pseudo-terminal,
# closed descriptors, Linux record locks) say so and skip.
export QUORVELT_UNDER_WINE=1
for case in $(bash "$top/tests/binary/cases.sh" --list); do
  tally "golden.$case" bash "$top/tests/binary/cases.sh" "$case" "$build/wine-quorvelt" \
    "$build/wine-quorvelt-make-board" "$top/tests/golden"
done
for case in $(bash "$top/tests/windows/cases.sh" --list); do
  tally "windows.$case" bash "$top/tests/windows/cases.sh" "$case" "$build/wine-quorvelt" \
    "$build/wine-quorvelt-make-board" "$build/wine-quorvelt-hold-open"
done
# The history's mender on a migrated history, its changes renamed over the
# file it has just read.
for case in check_and_nights drop_last_run drop_night dry_run torn_tail usage; do
  tally "history.$case" bash "$top/tests/history/cases.sh" "$case" "$build/wine-quorvelt-history" \
    "$build/wine-quorvelt" "$build/wine-quorvelt-make-board"
done
# The package, unpacked, runs the sample board.
(cd "$build" && cpack >/dev/null)
zip_check() {
  local dir zip status=0
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-zip-XXXXXX")
  zip=$(ls "$build"/quorvelt-*-win64.zip)
  # What the ZIP holds, all under QUORVELT\ (C:\QUORVELT once unpacked into C:\).
  unzip -Z1 "$zip" | grep -v '/$' | sort >"$dir/contents"
  printf '%s\n' QUORVELT/HISTORY.DOC QUORVELT/NIGHTLY.CMD QUORVELT/OPERATOR.TXT \
    QUORVELT/QUORVELT.DOC QUORVELT/README.txt QUORVELT/board/BLT/README \
    QUORVELT/board/PCBSTATS.DAT QUORVELT/board/Quorvelt.Dat QUORVELT/board/Quorvelt.cfg \
    QUORVELT/quorvelt-history.exe QUORVELT/quorvelt-make-board.exe QUORVELT/quorvelt.cfg.example \
    QUORVELT/quorvelt.exe | sort >"$dir/expected"
  diff "$dir/expected" "$dir/contents" || { echo "the ZIP's contents differ (< expected, > found)"; status=1; }
  unzip -q "$zip" -d "$dir"
  local top=$dir/QUORVELT
  # The texts are DOS text; the README is Windows's, not the Linux one.
  for text in README.txt OPERATOR.TXT NIGHTLY.CMD QUORVELT.DOC HISTORY.DOC quorvelt.cfg.example; do
    [ -s "$top/$text" ] && ! grep -q $'[^\r]$' "$top/$text" || { echo "$text is not CR LF text"; status=1; }
  done
  grep -qE 'apt-get|bash ' "$top/README.txt" && { echo "README.txt is the Linux README"; status=1; }
  grep -q 'schtasks /Create' "$top/README.txt" || { echo "README.txt lacks the schtasks line"; status=1; }
  grep -q 'QUORVELT.DOC' <(wine "$top/quorvelt.exe" '/?') || { echo "/? does not name QUORVELT.DOC"; status=1; }
  grep -q 'HELP' "$top/QUORVELT.DOC" || { echo "QUORVELT.DOC is not the manual"; status=1; }
  for doc in QUORVELT.DOC HISTORY.DOC; do
    grep -q "Quorvelt $QUORVELT_VERSION " "$top/$doc" || { echo "$doc lacks the version"; status=1; }
  done
  (cd "$top/board" && wine ../quorvelt.exe >screen.txt && grep -q ' Stats Bulletin Created Successfully' screen.txt) ||
    { echo "the sample board did not run"; status=1; }
  (cd "$top/board" && wine ../quorvelt-history.exe nights >nights.txt && grep -q 'runs' nights.txt) ||
    { echo "quorvelt-history did not run"; status=1; }
  # NIGHTLY.CMD as the Task Scheduler starts it: the job in C:\PCB\QUORVELT,
  # the screen added to quorvelt.log there, the status for the task.
  local pcb=$WINEPREFIX/drive_c/PCB
  rm -rf "$pcb" && mkdir -p "$pcb" && cp -r "$top/board" "$pcb/QUORVELT"
  (cd "$top" && wine cmd /c NIGHTLY.CMD) || { echo "NIGHTLY.CMD gave status $?"; status=1; }
  grep -q '^--- ' "$pcb/QUORVELT/quorvelt.log" && grep -q ' Stats Bulletin Created Successfully' "$pcb/QUORVELT/quorvelt.log" ||
    { echo "NIGHTLY.CMD's log: $(cat "$pcb/QUORVELT/quorvelt.log")"; status=1; }
  mv "$pcb/QUORVELT/Quorvelt.cfg" "$pcb/QUORVELT/away.cfg"
  (cd "$top" && wine cmd /c NIGHTLY.CMD)
  [ $? -eq 2 ] || { echo "NIGHTLY.CMD did not hand on status 2 for a run that ended early"; status=1; }
  rm -rf "$pcb" "$dir"
  return $status
}
tally package.zip zip_check
echo "Windows leg: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
