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
  trap 'cd /; rm -rf "$scratch" "$scratch".*' EXIT
  cd "$scratch" || exit 1
}

fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP [$case_name]: $*"; exit 0; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed"; }
need_root() { [ "$(id -u)" -eq 0 ] || skip "needs root"; }
# What a case's program printed to the screen holds this text.
shown() { grep -qF -- "$1" screen.txt || fail "screen lacks '$1': $(cat screen.txt)"; }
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

# fake_clock "CLOCK": sets fake=(env ...), a prefix that runs the
# program after it with the clock given, such as "@1991-12-25 10:00:00" or
# "@1991-12-25 10:00:00 x200". The library goes into that program alone: in
# a wrapper that execs (setpriv, env) it would leave a semaphore behind.
fake_clock() {
  local lib
  lib=$(faketime_library) || skip "libfaketime is not installed"
  fake=(env "FAKETIME=$1" "LD_PRELOAD=$lib${LD_PRELOAD:+:$LD_PRELOAD}")
}

# at "CLOCK" PROGRAM ARGS...: runs PROGRAM with the clock given (a FAKETIME value).
at() {
  fake_clock "$1"
  shift
  "${fake[@]}" "$@"
}

finish() {
  [ "$failures" -eq 0 ] && echo "PASS [$case_name]"
  [ "$failures" -eq 0 ]
}
