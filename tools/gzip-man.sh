#!/bin/sh
# A file compressed as Debian wants manual pages and changelogs: best
# compression, no name or time.
#   gzip-man.sh PAGE OUTPUT
set -eu
mkdir -p "$(dirname "$2")"
gzip -9n <"$1" >"$2.tmp"
mv "$2.tmp" "$2"
