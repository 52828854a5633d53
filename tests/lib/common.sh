# Shared helpers of the whole-binary test scripts, sourced first thing. A
# script called with --list prints its cases, taken from its own case labels
# ("  name)"), for CTest, and ends. The helpers use the caller's case_name.

if [ "${1:-}" = --list ]; then
  sed -n 's/^  \([a-z_][a-z_0-9]*\))$/\1/p' "$0" | tr '\n' ' '
  exit 0
fi

failures=0

# in_scratch NAME: a fresh folder for the case, $scratch (its real path), made
# the current one and removed, with any "$scratch.*" beside it, when the
# script ends.
in_scratch() {
  scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-$1-XXXXXX")")
  note_clocks "$scratch.clocks"
  # A child the shell has forked for a command and a signal ends before the
  # command starts runs this trap as well: only the script itself cleans up,
  # or its case would go on in a folder gone from under it.
  scratch_owner=$BASHPID
  trap '[ "$BASHPID" = "$scratch_owner" ] || exit; forget_clocks; cd /; rm -rf "$scratch" "$scratch".*' EXIT
  cd "$scratch" || exit 1
}

# The clock library makes its shared memory (/dev/shm/faketime_shm_PID and
# sem.faketime_sem_PID) in the process it is preloaded into and removes it
# when that process ends; but a run that root started and that has become the
# board's user since may not remove what root made. So every program started
# through fake_clock notes its process id in the file note_clocks FILE names
# (in_scratch does), and forget_clocks, at the end of the script, removes
# exactly those processes' files.
note_clocks() {
  clock_pids=$1
  : >"$clock_pids"
}
forget_clocks() {
  local pid
  [ -f "${clock_pids:-}" ] || return 0
  while read -r pid; do
    [[ $pid =~ ^[0-9]+$ ]] && rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
  done <"$clock_pids"
  rm -f "$clock_pids"
}

fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP [$case_name]: $*"; exit 0; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed"; }
need_root() { [ "$(id -u)" -eq 0 ] || skip "needs root"; }
# What a case's program printed to the screen holds this text.
shown() { grep -qF -- "$1" screen.txt || fail "screen lacks '$1': $(cat screen.txt)"; }
# small_board DIR [OPTIONS...]: the six-day, two-node board the golden files
# were made from, through the caller's $make_board.
small_board() {
  "$make_board" "$1" --days 6 --nodes 2 --seed 7 --end 12-23-1991 "${@:2}" >/dev/null
}
# le32 N: N as four little-endian bytes on standard output.
le32() {
  # The inner printf writes the escapes, the outer one their bytes.
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# A case that needs Linux itself skips where the programs run under Wine.
linux_only() { [ -z "${QUORVELT_UNDER_WINE:-}" ] || skip "needs Linux: $*"; }

# libfaketime preloaded with FAKETIME set for the whole binary: the faketime
# wrapper's semaphore can collide with one a killed run left behind.
faketime_library() {
  local lib
  for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    [ -f "$lib" ] && { echo "$lib"; return 0; }
  done
  return 1
}

# fake_clock "CLOCK": sets fake=(sh ... env ...), a prefix that runs the
# program after it with the clock given, such as "@1991-12-25 10:00:00" or
# "@1991-12-25 10:00:00 x200". The library goes into that program alone: in
# a wrapper that execs (setpriv, env) it would leave a semaphore behind.
fake_clock() {
  local lib
  lib=$(faketime_library) || skip "libfaketime is not installed"
  # The shell notes its process id, which the program keeps through the execs
  # (see note_clocks); a run started as another user makes and removes its own.
  fake=(sh -c '{ echo "$$" >>"$0"; } 2>/dev/null; exec "$@"' "${clock_pids:-/dev/null}"
    env "FAKETIME=$1" "LD_PRELOAD=$lib${LD_PRELOAD:+:$LD_PRELOAD}")
}

# at "CLOCK" PROGRAM ARGS...: runs PROGRAM with the clock given (a FAKETIME value).
at() {
  fake_clock "$1"
  shift
  "${fake[@]}" "$@"
}

# quorvelt_at "CLOCK" [ENV=VALUE...] [-- ARGS...]: the caller's $quorvelt with
# the clock given, the variables set and nothing on standard input.
quorvelt_at() {
  local clock=$1 vars=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  fake_clock "$clock"
  env "${vars[@]}" "${fake[@]}" "$quorvelt" "$@" </dev/null
}

# ends_by_sigpipe PROGRAM ARGS...: the program, its standard output's reader
# gone after 10 bytes, is killed by SIGPIPE itself (not merely exiting with
# 141, which the shell shows alike) and says nothing; it may take a minute.
ends_by_sigpipe() {
  python3 - "$@" <<'PY'
import signal, subprocess, sys
run = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
run.stdout.read(10)
run.stdout.close()
try:
    error = run.communicate(timeout=60)[1]
except subprocess.TimeoutExpired:
    run.kill()
    error = b"(still running after a minute)"
if run.returncode != -signal.SIGPIPE or error:
    sys.exit(f"status {run.returncode}, said {error!r}")
PY
}

# stopped_at CALLS PROGRAM ARGS...: PROGRAM started in the background under
# strace and stopped (SIGSTOP) at its first call of one of CALLS; `traced` is
# then strace's pid (wait for it: its status is the program's) and `stopped`
# the stopped process's, empty where it never stopped. Its trace goes to
# ../trace.txt; its output where the caller's redirections send it.
stopped_at() {
  local calls=$1
  shift
  rm -f ../trace.txt
  # The leak checker of a sanitized build cannot work under a tracer.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    strace -f -qq -o ../trace.txt -e trace="$calls" -e inject="$calls":signal=STOP:when=1 "$@" &
  traced=$!
  for _ in $(seq 600); do
    grep -q 'stopped by SIGSTOP' ../trace.txt 2>/dev/null && break
    sleep 0.1
  done
  stopped=$(awk 'NR == 1 { print $1 }' ../trace.txt)
}

finish() {
  [ "$failures" -eq 0 ] && echo "PASS [$case_name]"
  [ "$failures" -eq 0 ]
}
