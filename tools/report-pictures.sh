#!/usr/bin/env bash
# Makes docs/images/report-chart.png and docs/images/activity-bulletin.png
# from a crafted history: a board's November and December 2026 with two
# missed nights before 16 December (its entry covers 3 days) and its
# counters reset on 20 December.
#   tools/report-pictures.sh BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-pictures-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import datetime, random, struct
def stamp(day):
    # Days from 1 January 1980 = 1, a year of 20yy stored as 19yy.
    y = day.year - 100 if day.year >= 2000 else day.year
    n = sum(366 if Y % 4 == 0 else 365 for Y in range(1980, y)) if y >= 1980 else \
        -sum(366 if Y % 4 == 0 else 365 for Y in range(y, 1980))
    lengths = [31, 29 if y % 4 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return n + sum(lengths[:day.month - 1]) + day.day
random.seed(7)
calls, messages, out = 48000, 21000, b''
day = datetime.date(2026, 11, 1)
while day <= datetime.date(2026, 12, 22):
    calls += random.randint(75, 105)
    messages += random.randint(30, 50)
    if day == datetime.date(2026, 12, 20):
        calls, messages = 41, 17
    if day not in (datetime.date(2026, 12, 14), datetime.date(2026, 12, 15)):
        out += struct.pack('<hhiiii', 0, stamp(day), messages, calls, calls // 9, calls // 3)
    day += datetime.timedelta(days=1)
open('Quorvelt.Dat', 'wb').write(out)
PY
printf 'PCBSTATS.DAT\r\nBLT\\STATS.BLT\r\nThe Quorvelt Sample Board - Daily Activity\r\n@X0B\r\n@X0E\r\n@X0F\r\nGREENBAR\r\n' >Quorvelt.cfg
"$build/quorvelt-report" chart --png "$top/docs/images/report-chart.png" --days 40
"$build/quorvelt-report" bulletin ACTIVITY.BLT --days 20
"$build/quorvelt-view" --png "$top/docs/images/activity-bulletin.png" ACTIVITY.BLT
