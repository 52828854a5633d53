#!/bin/sh
# The manual page as a DOS text file: 80 columns, CR LF line ends, plain
# ASCII (which code page 437 shares).
#   man-to-doc.sh MANUAL_PAGE OUTPUT
set -eu
groff -man -Tascii -rLL=78n -rcR=1 "$1" 2>/dev/null | col -bx | sed 's/$/\r/' >"$2.tmp"
mv "$2.tmp" "$2"
