#!/usr/bin/env bash
# Makes the pictures of docs/images:
# - report-chart.png and activity-bulletin.png from a crafted history: a
#   board's November and December 2026 with two missed nights before 16
#   December (its entry covers 3 days) and its counters reset on 20 December;
# - the chart, the web page (as headless Chromium shows it) and the activity
#   bulletin with its records of the sample board (examples/board) and of a
#   one-day, a one-year and a thirty-year board made by quorvelt-make-board;
#   the one-year board's page in the dark scheme too.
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

# The boards from one day to thirty years: chart, page and bulletin each.
browser=$(command -v chromium || command -v chromium-browser || true)
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
picture_board() {  # NAME DIR [CHART OPTIONS...]
  local name=$1 dir=$2
  shift 2
  (
    cd "$dir"
    "$build/quorvelt-report" chart --png "$top/docs/images/$name-chart.png" "$@"
    "$build/quorvelt-report" html "$work/$name.html" "$@"
    "$build/quorvelt-report" bulletin "$work/$name.blt" --records
  )
  "$build/quorvelt-view" --png "$top/docs/images/$name-bulletin.png" "$work/$name.blt"
  if [ -n "$browser" ]; then
    timeout 120 "$browser" "${flags[@]}" --window-size=1100,1500 \
      --screenshot="$top/docs/images/$name-page.png" "file://$work/$name.html" >/dev/null 2>&1
  fi
}
cp -r "$top/examples/board" "$work/sample"
picture_board sample "$work/sample"
"$build/quorvelt-make-board" "$work/day" --days 1 --nodes 2 --seed 11 --end 12-21-2026 >/dev/null
picture_board one-day "$work/day"
"$build/quorvelt-make-board" "$work/year" --days 365 --nodes 3 --seed 12 --end 12-21-2026 >/dev/null
picture_board one-year "$work/year" --from 2025-12-22
"$build/quorvelt-make-board" "$work/thirty" --days 10957 --nodes 4 --seed 13 --end 12-21-2026 \
  >/dev/null
picture_board thirty-years "$work/thirty" --from 1996-12-22
if [ -n "$browser" ]; then
  timeout 120 "$browser" "${flags[@]}" --blink-settings=preferredColorScheme=0 \
    --window-size=1100,1500 --screenshot="$top/docs/images/one-year-page-dark.png" \
    "file://$work/one-year.html" >/dev/null 2>&1
fi
