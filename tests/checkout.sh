#!/usr/bin/env bash
# The sources configure whatever the checkout's folder is called, even `src`
# with the build folder inside it or beside it.
#   checkout.sh SOURCE_DIR
set -uo pipefail
top=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-checkout-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for folder in src quorvelt-src Quorvelt; do
  mkdir -p "$work/$folder"
  (cd "$top" && git ls-files -z 2>/dev/null | tar --null -T - -cf - 2>/dev/null || tar -cf - --exclude='./build*' .) |
    tar -xf - -C "$work/$folder"
  for build in "$work/$folder/build" "$work/$folder-build"; do
    if ! cmake -S "$work/$folder" -B "$build" -DQUORVELT_BENCH=OFF \
      >"$work/log" 2>&1; then
      echo "FAIL: a checkout in '$folder' built in $(basename "$build") does not configure"
      cat "$work/log"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "PASS: any folder name configures"
exit "$status"
