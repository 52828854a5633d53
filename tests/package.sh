#!/usr/bin/env bash
# Builds the Debian package, unpacks it, and runs what it holds.
#   package.sh BUILD_DIR SAMPLE_BULLETIN
set -euo pipefail
build=$(realpath "$1") sample=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 0; }
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/quorvelt_*_*.deb)
[[ "$(basename "$deb")" =~ ^quorvelt_${QUORVELT_VERSION//./\\.}\.0_[a-z0-9]+\.deb$ ]] || { echo "FAIL: package named $deb"; exit 1; }
# Each field read whole first: grep -q ends at its match, and under pipefail the
# writer it leaves behind, killed by SIGPIPE, would fail the pipe now and then.
depends=$(dpkg-deb -f "$deb" Depends)
description=$(dpkg-deb -f "$deb" Description)
grep -q 'libc6' <<<"$depends" || { echo "FAIL: no dependencies recorded"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/quorvelt" --version)" = "Quorvelt Version $QUORVELT_VERSION" ] || { echo "FAIL: --version"; exit 1; }
for page in quorvelt quorvelt-make-board; do
  [ -f "$work/root/usr/share/man/man1/$page.1.gz" ] || { echo "FAIL: no manual page $page"; exit 1; }
done
# The pages carry the version the build file gives.
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  title=$(zcat "$page" | head -1)
  [[ "$title" == *"\"Quorvelt $QUORVELT_VERSION\""* ]] || { echo "FAIL: $page says $title"; exit 1; }
done
[ -x "$work/root/usr/bin/quorvelt-make-board" ] || { echo "FAIL: no quorvelt-make-board"; exit 1; }
[ -f "$work/root/usr/share/man/man1/quorvelt-history.1.gz" ] || { echo "FAIL: no quorvelt-history(1)"; exit 1; }
"$work/root/usr/bin/quorvelt-history" --version | grep -q '^quorvelt-history ' || { echo "FAIL: quorvelt-history"; exit 1; }
# The description names every program the package holds.
for program in "$work"/root/usr/bin/*; do
  grep -qF "$(basename "$program")" <<<"$description" ||
    { echo "FAIL: the description does not name $(basename "$program")"; exit 1; }
done
if [ -x "$build/quorvelt-report" ]; then
  [ -x "$work/root/usr/bin/quorvelt-report" ] || { echo "FAIL: no quorvelt-report"; exit 1; }
  [ -f "$work/root/usr/share/man/man1/quorvelt-report.1.gz" ] || { echo "FAIL: no quorvelt-report(1)"; exit 1; }
  "$work/root/usr/bin/quorvelt-report" --version | grep -q '^quorvelt-report ' || { echo "FAIL: quorvelt-report"; exit 1; }
  # It loads cairo only for a PNG, so the package must name it itself.
  grep -qE '(^|, )libcairo2 \(>= [0-9.]+\)' <<<"$depends" || { echo "FAIL: Depends lacks libcairo2: $depends"; exit 1; }
fi
[ -f "$work/root/usr/share/doc/quorvelt/board/QUORVELT.DOC" ] || { echo "FAIL: no QUORVELT.DOC"; exit 1; }
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; echo "FAIL: lintian"; exit 1; }
  # The hardening lintian notes (at its info level) is built in; a
  # sanitizer's build leaves it out.
  if [ "${QUORVELT_HARDENED:-1}" = 1 ]; then
    lintian -I "$deb" 2>&1 | grep -E 'hardening-no-(bindnow|fortify-functions|relro)' &&
      { echo "FAIL: built without the hardening flags"; exit 1; }
  fi
fi
[ -f "$work/root/usr/share/doc/quorvelt/board/Quorvelt.cfg" ] || { echo "FAIL: no sample board"; exit 1; }
if [ -x "$work/root/usr/bin/quorvelt-view" ]; then
  "$work/root/usr/bin/quorvelt-view" "$sample" >"$work/shown.txt"
  grep -q 'System Stats for: 12/24/91' "$work/shown.txt" || { echo "FAIL: quorvelt-view"; exit 1; }
  "$work/root/usr/bin/quorvelt-view" --png "$work/b.png" "$sample"
  [ "$(head -c 4 "$work/b.png" | od -An -c | tr -d ' ')" = '211PNG' ] || { echo "FAIL: no PNG"; exit 1; }
fi
echo "PASS: $(basename "$deb")"
