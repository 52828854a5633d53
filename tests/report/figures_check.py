#!/usr/bin/env python3
"""The summary's figures worked out again, independently, from the export.

  figures_check.py EXPORT.csv SUMMARY.json NODES.json NODE FROM TO TOP

FROM and TO are YYYY-MM-DD or '-'. Prints each difference; exits 1 on any.
"""
import csv
import datetime as dt
import json
from fractions import Fraction
import sys

export, summary, nodes_json, node, first, last, top = sys.argv[1:8]
node, top = int(node), int(top)
day0 = dt.date(1970, 1, 1)
serial = lambda text: (dt.date.fromisoformat(text) - day0).days
iso = lambda s: (day0 + dt.timedelta(days=s)).isoformat()
lo = serial(first) if first != "-" else -10**9
hi = serial(last) if last != "-" else 10**9
names = ["calls", "messages", "downloads", "uploads"]
rows = [r for r in csv.DictReader(open(export, newline=""))]
mine = [r for r in rows if int(r["node"]) == node]
faults = []


def same(what, got, want):
    if got != want:
        faults.append(f"{what}: the report says {got!r}, worked out {want!r}")


def shares(r, name):
    """Each covered day's share, oldest first: the odd units to the latest days."""
    a, s = int(r[name + "_day"]), int(r["span_days"])
    q, rem = divmod(a, s)
    return [(serial(r["date"]) - s + 1 + k, q + (1 if s - k <= rem else 0)) for k in range(s)]


active = [r for r in mine if r["span_days"]]
figures = json.load(open(summary))["figures"]

# Records: the whole history up to the range's end.
upto = [r for r in active if serial(r["date"]) <= hi]
for name in names:
    best = None
    for r in upto:
        rate = int(r[name + "_day"]) / int(r["span_days"])
        if best is None or rate > best[0]:
            best = (rate, r["date"])
    same(f"busiest day by {name}", figures["records"][name]["day"]["date"], best[1])
    # A week or month is the summary's: each entry wholly in its date's, with
    # its days. One holding nights of the period before competes by its total
    # a day over its own length; the earlier keeps a tie.
    for period, key in (("week", lambda s: s - (s + 3) % 7), ("month", lambda s: serial(iso(s)[:8] + "01"))):
        totals, days = {}, {}
        for r in upto:
            k = key(serial(r["date"]))
            totals[k] = totals.get(k, 0) + int(r[name + "_day"])
            days[k] = days.get(k, 0) + int(r["span_days"])
        own = lambda k: 7 if period == "week" else key(k + 32) - k
        score = lambda k: Fraction(totals[k] * own(k), max(days[k], own(k)))
        start = None
        for k in sorted(totals):
            if start is None or score(k) > score(start):
                start = k
        same(f"busiest {period} by {name}", figures["records"][name][period]["total"], totals[start])
        same(f"busiest {period}'s days by {name}", figures["records"][name][period]["days"], days[start])

# Milestones crossed in the range.
ladder = lambda c: next((m for m in (1000, 10000, 100000, 1000000) if c < m), (c // 1000000 + 1) * 1000000)
want = []
count = {n: int(mine[0][n]) for n in names}
nxt = {n: ladder(count[n]) for n in names}
for r in active:
    for n in names:
        count[n] += int(r[n + "_day"])
        while count[n] >= nxt[n]:
            if lo <= serial(r["date"]) <= hi:
                want.append((r["date"], n, nxt[n]))
            nxt[n] = ladder(nxt[n])
got = [(m["date"], m["counter"], m["number"]) for m in figures["milestones"]]
same("milestones", got, sorted(want, key=lambda m: m[0]))

# The busiest days of the range.
in_range = [r for r in active if lo <= serial(r["date"]) <= hi]
for n in names:
    ranked = sorted(in_range, key=lambda r: (-int(r[n + "_day"]) / int(r["span_days"]), r["date"]))
    same(f"top days by {n}", [d["date"] for d in figures["top"][n]], [r["date"] for r in ranked[:top]])

# Days of the week.
for w, day in enumerate(figures["weekdays"]):
    for n in names:
        values = [v for r in active for s, v in shares(r, n) if lo <= s <= hi and (s + 3) % 7 == w]
        same(f"{day['weekday']} days", day["days"], len(values))
        if values:
            same(f"{day['weekday']} {n}", day[n], round(sum(values) / len(values), 1))

# Nights recorded.
dates = [serial(r["date"]) for r in mine if lo <= serial(r["date"]) <= hi]
resets = [serial(r["date"]) for r in mine if r["reset"] == "1" and serial(r["date"]) <= hi]
nights = figures["nights"]
run, longest, gap = 1, 1, 0
for a, b in zip(dates, dates[1:]):
    run = run + 1 if b == a + 1 else 1
    longest = max(longest, run)
    gap = max(gap, b - a - 1)
same("nights in a row", nights["in_a_row"], run)
same("longest run", nights["longest_run"], longest)
same("longest gap", nights["longest_gap"], gap)
same("nights recorded", (nights["recorded"], nights["nights"]), (len(dates), dates[-1] - dates[0] + 1))
same("last reset", nights["last_reset"], iso(resets[-1]) if resets else None)
since = dates[-1] - (resets[-1] if resets else serial(mine[0]["date"]))
same("days since the reset", nights["days_since_reset"], since)

# Trends: the months overlapping the range, each beside the month before and
# the same month a year before, by calls a day over the days covered. A month
# is the summary's: its entries, each with every day it covers; a row holds
# the range's entries, the months it is compared with are whole, to the end.
def month_totals(entries):
    totals = {}
    for r in entries:
        total, days = totals.get(r["date"][:7], (0, 0))
        totals[r["date"][:7]] = (total + int(r["calls_day"]), days + int(r["span_days"]))
    return totals
whole = month_totals(upto)
months = month_totals(in_range)
def month_before(key, back):
    y, m = int(key[:4]), int(key[5:]) - back
    while m < 1:
        y, m = y - 1, m + 12
    while m > 12:
        y, m = y + 1, m - 12
    return f"{y:04d}-{m:02d}"
def change(now, then):
    if then is None or then[0] <= 0:
        return None
    a, b = now[0] / now[1], then[0] / then[1]
    return round((a - b) / b * 100, 1)
wanted = []
for key in sorted(months):
    start = serial(key + "-01")
    end = serial(month_before(key, -1) + "-01") - 1
    if end >= lo and start <= hi:
        wanted.append({"period": key, "calls": months[key][0], "days": months[key][1],
                       "change_from_before": change(months[key], whole.get(month_before(key, 1))),
                       "change_from_year_before": change(months[key], whole.get(month_before(key, 12)))})
if figures["trends"]["by"] == "month":
    got = [{k: p[k] for k in ("period", "calls", "days", "change_from_before", "change_from_year_before")}
           for p in figures["trends"]["periods"]]
    same("trends", got, wanted[-13:])

# The nodes side by side.
board_calls = sum(int(r["calls_day"]) for r in rows if r["node"] == "0" and r["span_days"] and lo <= serial(r["date"]) <= hi)
for entry in json.load(open(nodes_json))["figures"]["nodes"]:
    theirs = [r for r in rows if int(r["node"]) == entry["node"] and r["span_days"] and lo <= serial(r["date"]) <= hi]
    calls = sum(int(r["calls_day"]) for r in theirs)
    same(f"node {entry['node']} calls", entry["calls"], calls)
    same(f"node {entry['node']} share", entry["share"], round(calls / board_calls, 4))
    best = sorted(theirs, key=lambda r: (-int(r["calls_day"]) / int(r["span_days"]), r["date"]))[0]
    same(f"node {entry['node']} busiest day", entry["busiest_day"]["date"], best["date"])

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
