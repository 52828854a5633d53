#!/usr/bin/env bash
# quorvelt-report as a program on a board made for it: every command, its
# files and statuses, and the web page as a browser shows it.
#   cases.sh CASE QUORVELT_REPORT MAKE_BOARD QUORVELT_VIEW
#   cases.sh --list
set -uo pipefail
# --list, and the helpers: fail, skip, need, the clock.
source "$(dirname "$0")/../lib/common.sh"
case_name=$1
report=$(realpath "$2") make_board=$(realpath "$3") view=$(realpath "${4:-/nonexistent}" 2>/dev/null || true)
here=$(cd "$(dirname "$0")" && pwd)
in_scratch report
"$make_board" board --days 120 --nodes 3 --seed 17 --end 12-21-2026 >/dev/null
cd board

# expect STATUS ARGS...: the report's status; its output in out.txt, err.txt.
expect() {
  local status=$1
  shift
  timeout 60 "$report" "$@" >out.txt 2>err.txt </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "$*: status $got, not $status: $(cat err.txt)"
}

case "$case_name" in
  commands)
    expect 0 --help
    grep -q '^usage: quorvelt-report' out.txt || fail "no usage"
    expect 0 --version
    [ "$(cat out.txt)" = "quorvelt-report $QUORVELT_VERSION" ] || fail "version: $(cat out.txt)"
    expect 0 summary --by month
    [ "$(wc -l <out.txt)" -ge 5 ] || fail "a summary of $(wc -l <out.txt) lines"
    expect 0 summary --by week --all-nodes --csv
    head -1 out.txt | grep -q '^period,node,calls' || fail "no CSV header"
    expect 0 export --csv
    [ "$(head -1 out.txt)" = $'date,node,calls,messages,downloads,uploads,calls_day,messages_day,downloads_day,uploads_day,span_days,reset\r' ] ||
      fail "the export's header: $(head -1 out.txt)"
    [ "$(wc -l <out.txt)" -eq $((120 * 4 + 1)) ] || fail "an export of $(wc -l <out.txt) lines"
    expect 0 export --json
    python3 -c 'import json,sys; d=json.load(open("out.txt")); assert len(d)==480 and d[0]["calls_day"] is None and d[-1]["reset"] is False' ||
      fail "the JSON export does not parse as such"
    expect 0 chart --png chart.png --days 60
    [ "$(head -c 4 chart.png | od -An -c | tr -d ' ')" = '211PNG' ] || fail "no PNG"
    expect 0 chart --svg chart.svg --what calls,uploads
    grep -q '<svg' chart.svg || fail "no SVG"
    expect 0 html activity.html
    grep -q '<table>' activity.html || fail "no table"
    printf 'old' >BLT/ACTIVITY.BLT
    expect 0 bulletin 'BLT\ACTIVITY.BLT' --days 20
    [ "$(grep -c $'\r$' BLT/ACTIVITY.BLT)" -eq $((7 + 20)) ] || fail "the bulletin's lines"
    if [ -x "$view" ]; then
      "$view" BLT/ACTIVITY.BLT | grep -q 'Calls Each Day, Last 20 Days' || fail "the viewer cannot show it"
    fi
    ls -A BLT | grep -q '^\.quorvelt-' && fail "a temporary was left"
    # Failures: a missing history, an output in a missing directory, bad usage.
    expect 1 --history NONE.DAT summary
    grep -qx 'quorvelt-report: NONE.DAT: File not found' err.txt || fail "$(cat err.txt)"
    expect 1 chart --png 'NODIR\c.png'
    grep -q 'Path not found' err.txt || fail "$(cat err.txt)"
    [ -e NODIR ] && fail "a directory was made"
    expect 2 summary --by hour
    expect 2 frobnicate
    grep -q "unknown command 'frobnicate'" err.txt || fail "$(cat err.txt)"
    ;;
  cairo_on_demand)
    # cairo and the libraries it brings are loaded by a PNG chart alone: the
    # program names none of them, and no other command maps them.
    need readelf
    readelf -d "$report" | grep NEEDED | grep -qiE 'cairo|pixman|png' &&
      fail "linked to: $(readelf -d "$report" | grep NEEDED)"
    for command in "summary --by node" "export --csv" "chart --svg c.svg" "html p.html" "bulletin b.blt"; do
      read -ra args <<<"$command"
      LD_DEBUG=files timeout 60 "$report" "${args[@]}" >/dev/null 2>loaded.txt </dev/null ||
        fail "$command: $(cat loaded.txt)"
      grep -q 'file=libcairo' loaded.txt && fail "$command loads cairo"
    done
    LD_DEBUG=files timeout 60 "$report" chart --png c.png >/dev/null 2>loaded.txt </dev/null ||
      fail "chart --png: $(cat loaded.txt)"
    grep -q 'file=libcairo\.so\.2 .*dynamically loaded' loaded.txt || fail "chart --png did not load cairo"
    [ "$(head -c 4 c.png | od -An -c | tr -d ' ')" = '211PNG' ] || fail "no PNG"
    # A cairo the loader cannot load (found first, through the folder it is
    # told of): the PNG fails in the report's words, its file left as it was,
    # and the other commands do not notice.
    mkdir broken && printf 'not a library' >broken/libcairo.so.2
    printf 'old' >c.png
    LD_LIBRARY_PATH=$PWD/broken timeout 60 "$report" chart --png c.png >out.txt 2>err.txt </dev/null
    status=$?
    [ "$status" -eq 1 ] || fail "chart --png without cairo: status $status"
    grep -qx "quorvelt-report: c.png: cannot draw a PNG: libcairo.so.2 (cairo) is not installed or cannot be loaded ($PWD/broken/libcairo.so.2: .*)" err.txt ||
      fail "$(cat err.txt)"
    [ "$(cat c.png)" = old ] || fail "the PNG was touched"
    LD_LIBRARY_PATH=$PWD/broken expect 0 chart --svg c.svg
    LD_LIBRARY_PATH=$PWD/broken expect 0 summary --by node
    ;;
  options)
    # Options after the file, a node the history does not hold, an option a
    # command does not use, an empty history.
    expect 0 bulletin --days 5 five.blt
    [ "$(grep -c $'\r$' five.blt)" -ge $((7 + 5)) ] || fail "the bulletin's lines: $(grep -c $'\r$' five.blt)"
    grep -q 'Last 5 Days' five.blt || fail "not five days"
    expect 1 --node 9 chart --png nine.png
    [ "$(cat err.txt)" = "quorvelt-report: no entries for node 9 in Quorvelt.Dat" ] || fail "$(cat err.txt)"
    [ -e nine.png ] && fail "a picture of nothing was written"
    expect 2 summary --days 5
    [ "$(cat err.txt)" = "quorvelt-report: summary does not take --days" ] || fail "$(cat err.txt)"
    : >EMPTY.DAT
    expect 1 --history EMPTY.DAT summary --all-nodes
    [ "$(cat err.txt)" = "quorvelt-report: no entries in EMPTY.DAT" ] || fail "$(cat err.txt)"
    # The bulletin's month and week are the summary's last ones, whatever --days is.
    expect 0 summary --by month --csv
    month=$(tail -1 out.txt | cut -d, -f3)
    expect 0 summary --by week --csv
    week=$(tail -1 out.txt | cut -d, -f3)
    expect 0 bulletin two.blt --days 2
    grouped() { echo "$1" | sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta'; }
    line="As of 12/21/26: this week $(grouped "$week") calls, this month $(grouped "$month") calls"
    LC_ALL=C grep -qF "$line" two.blt || fail "no '$line' in the bulletin: $(LC_ALL=C grep -a 'As of' two.blt)"
    ;;
  history_inputs)
    # A history that is not one says why, at once (a FIFO without a writer
    # never holds the report), and nothing is written; a torn last record is
    # left out. Each row: the history's name, the status, what standard
    # error says (a pattern: the summary names the node, the export does not).
    cp Quorvelt.Dat TORN.DAT && printf 'torn!!!' >>TORN.DAT
    cp Quorvelt.Dat "$scratch/OUTSIDE.DAT"
    mkfifo FIFO.DAT
    mkdir DIR.DAT
    ln -s LOOP.DAT LOOP.DAT
    ln -s NONE.DAT DANGLING.DAT
    if [ "$(id -u)" -eq 0 ]; then
      mknod ZERO.DAT c 1 5
      cp Quorvelt.Dat SHUT.DAT && chmod 000 SHUT.DAT
      chown -R 65534:65534 .  # a root run here works as the folder's owner
      chmod 755 "$scratch"
    fi
    export QUORVELT_DRIVE_C=$PWD  # the board is C:'s root
    while IFS='|' read -r history want says; do
      [ -e "$history" ] || [ -L "$history" ] || [[ $history == *'\'* ]] || continue
      for command in "summary" "html out.file" "export --csv"; do
        rm -f out.file
        # shellcheck disable=SC2086 # the command's words
        expect "$want" --history "$history" $command
        row="--history $history $command"
        if [ "$want" -ne 0 ]; then
          # The row's text as a pattern, its backslashes as themselves.
          [[ "$(cat err.txt)" == "quorvelt-report: "${says//\\/\\\\} ]] || fail "$row: $(cat err.txt)"
          [ -e out.file ] || [ -s out.txt ] && fail "$row: something was written"
        fi
      done
    done <<'EOF'
TORN.DAT|0|
FIFO.DAT|1|FIFO.DAT: not a regular file
ZERO.DAT|1|ZERO.DAT: not a regular file
DIR.DAT|1|DIR.DAT: Access denied
LOOP.DAT|1|LOOP.DAT: Path not found
DANGLING.DAT|1|DANGLING.DAT: File not found
SHUT.DAT|1|SHUT.DAT: Access denied
C:\..\OUTSIDE.DAT|1|C:\..\OUTSIDE.DAT: File not found
..\OUTSIDE.DAT|1|..\OUTSIDE.DAT: File not found
EOF
    # An output that climbs past the drive's root is made there, not beside it.
    expect 0 html 'C:\..\CLIMB.HTM'
    [ -f CLIMB.HTM ] && [ ! -e "$scratch/CLIMB.HTM" ] || fail "the page climbed off the drive"
    ;;
  configuration)
    # The page's and the bulletin's title and colours come from the
    # configuration: the one --config names, else Quorvelt.cfg where it is
    # there. One that is there or named but cannot be opened is said, and
    # nothing is written. Each row: the configuration's state, the options,
    # the status, what standard error says or the title shown (none: the
    # look as it is made).
    printf 'PCBSTATS.DAT\r\nX.BLT\r\nThe Other Board\r\n' >OTHER.CFG
    mkdir CFG.DIR
    cp Quorvelt.cfg board.cfg
    chown -R 65534:65534 .  # a root run here works as the folder's owner
    while IFS='|' read -r state options want says; do
      cp board.cfg Quorvelt.cfg
      case $state in
        missing) rm Quorvelt.cfg ;;
        unreadable)
          [ "$(id -u)" -eq 0 ] || continue
          chmod 000 Quorvelt.cfg
          ;;
      esac
      for command in "html out.file" "bulletin out.file"; do
        rm -f out.file
        # shellcheck disable=SC2086 # the command's and the row's words
        expect "$want" $command $options
        row="$state, $command $options"
        if [ "$want" -eq 0 ] && [ -z "$says" ]; then
          LC_ALL=C grep -qF "Sample Board" out.file && fail "$row: the board's title without its configuration"
        elif [ "$want" -eq 0 ]; then
          LC_ALL=C grep -qF "$says" out.file || fail "$row: no '$says' in the output"
        else
          [ "$(cat err.txt)" = "quorvelt-report: $says" ] || fail "$row: $(cat err.txt)"
          [ -e out.file ] && fail "$row: an output was written"
        fi
      done
      chmod 644 Quorvelt.cfg 2>/dev/null
    done <<'EOF'
there||0|The Quorvelt Sample Board
missing||0|
there|--config OTHER.CFG|0|The Other Board
there|--config NONE.CFG|1|NONE.CFG: File not found
there|--config CFG.DIR|1|CFG.DIR: Access denied
unreadable||1|Quorvelt.cfg: Access denied
EOF
    ;;
  browser)
    # The page as a sysop's browser renders it: the tables and the chart.
    browser=$(command -v chromium || command -v chromium-browser) || skip "chromium is not installed"
    expect 0 html activity.html
    flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
           --disable-component-update --disable-sync --user-data-dir="$scratch/profile")
    [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)  # root only: the sandbox refuses it
    timeout 60 "$browser" "${flags[@]}" --dump-dom "file://$PWD/activity.html" >dom.html 2>/dev/null
    grep -q '<h1>The Quorvelt Sample Board - Daily Statistics</h1>' dom.html || fail "no heading in the DOM"
    [ "$(grep -c '<tr>' dom.html)" -ge 8 ] || fail "the tables have $(grep -c '<tr>' dom.html) rows"
    grep -q '<svg' dom.html || fail "no chart in the DOM"
    timeout 60 "$browser" "${flags[@]}" --window-size=1100,900 --screenshot="$PWD/page.png" \
      "file://$PWD/activity.html" >/dev/null 2>&1
    [ "$(stat -c %s page.png 2>/dev/null || echo 0)" -gt 20000 ] || fail "the screenshot is empty"
    ;;
  accessibility)
    # axe-core, from the npm registry into the build folder once, run against
    # the page in headless Chromium, light and dark: no serious or critical
    # violation.
    browser=$(command -v chromium || command -v chromium-browser) || skip "chromium is not installed"
    need npm
    modules="$(dirname "$report")/npm"
    axe="$modules/node_modules/axe-core/axe.min.js"
    if [ ! -f "$axe" ]; then
      timeout 180 npm install --silent --no-audit --no-fund --prefix "$modules" axe-core@4 \
        >/dev/null 2>&1 || skip "axe-core could not be installed from the npm registry"
    fi
    expect 0 html activity.html --from 2026-09-01
    python3 - activity.html "$axe" <<'PY' || fail "the page could not be prepared"
import sys
page, axe = sys.argv[1], sys.argv[2]
html = open(page, encoding="utf-8").read()
probe = ("<script>" + open(axe, encoding="utf-8").read() + "</script><script>"
         "axe.run(document).then(function (r) {"
         "  var out = document.createElement('pre'); out.id = 'axe-result';"
         "  out.textContent = JSON.stringify(r.violations.map(function (v) {"
         "    return {id: v.id, impact: v.impact, nodes: v.nodes.length}; }));"
         "  document.body.appendChild(out); });</script>")
open("probed.html", "w", encoding="utf-8").write(html.replace("</body>", probe + "</body>"))
PY
    flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
           --disable-component-update --disable-sync --user-data-dir="$scratch/profile"
           --virtual-time-budget=30000)
    [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
    for scheme in light dark; do
      extra=()
      [ "$scheme" = dark ] && extra=(--blink-settings=preferredColorScheme=0)
      timeout 120 "$browser" "${flags[@]}" "${extra[@]}" --dump-dom "file://$PWD/probed.html" \
        >dom.html 2>/dev/null
      python3 - dom.html "$scheme" <<'PY' || fail "$scheme: serious or critical violations"
import html, json, re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
found = re.search(r'<pre id="axe-result">(.*?)</pre>', dom, re.S)
if not found:
    print("axe-core gave no result")
    sys.exit(1)
violations = json.loads(html.unescape(found.group(1)))
print(f"axe-core, {sys.argv[2]} scheme: {len(violations)} violations", violations)
sys.exit(1 if any(v["impact"] in ("serious", "critical") for v in violations) else 0)
PY
    done
    ;;
  figures)
    # The summary's figures against the same worked out again from the
    # export, on the board with three missed nights and a reset of the board
    # and of node 2 written into its history.
    python3 - Quorvelt.Dat <<'PY' || fail "the history could not be edited"
import struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
records = [list(struct.unpack("<hhiiii", data[i:i + 20])) for i in range(0, len(data), 20)]
days = sorted({r[1] for r in records})
missed = set(days[40:43])
kept = [r for r in records if r[1] not in missed]
for node, night in ((0, 80), (2, 100)):
    before = [r for r in kept if r[0] == node and r[1] == days[night - 1]][0]
    for r in kept:
        if r[0] == node and r[1] >= days[night]:
            for f in range(2, 6):
                r[f] -= before[f] - 50
open(path, "wb").write(b"".join(struct.pack("<hhiiii", *r) for r in kept))
PY
    expect 0 export --csv
    mv out.txt export.csv
    for range in "- -" "2026-10-01 -" "2026-09-01 2026-11-15"; do
      set -- $range
      dates=()
      [ "$1" != - ] && dates+=(--from "$1")
      [ "$2" != - ] && dates+=(--to "$2")
      for node in 0 2; do
        expect 0 summary --json --top 4 --node "$node" "${dates[@]}"
        mv out.txt summary.json
        expect 0 summary --json --by node "${dates[@]}"
        python3 "$here/figures_check.py" export.csv summary.json out.txt "$node" "$1" "$2" 4 ||
          fail "node $node, $range: the figures differ"
      done
    done
    # One computation drawn three ways: the page and the bulletin show the
    # summary's records, milestones and nodes for the same range.
    for to in 2026-12-21 2026-11-15; do
      expect 0 summary --json --to "$to"
      mv out.txt summary.json
      expect 0 summary --json --by node --to "$to"
      mv out.txt nodes.json
      expect 0 html page.html --to "$to"
      expect 0 bulletin shown.blt --records --to "$to"
      python3 - summary.json nodes.json page.html shown.blt <<'PY' || fail "to $to: the page or the bulletin differs from the summary"
import json, sys
figures = json.load(open(sys.argv[1]))["figures"]
nodes = json.load(open(sys.argv[2]))["figures"]["nodes"]
page = open(sys.argv[3], encoding="utf-8").read()
bulletin = open(sys.argv[4], "rb").read().decode("cp437")
group = lambda n: f"{n:,}"
us = lambda iso: iso[5:7] + "/" + iso[8:10] + "/" + iso[2:4]
day = figures["records"]["calls"]["day"]
wanted_page = [f"<td>{day['date']} ({group(day['calls'])})</td>"]
wanted_page += [f"<li>{m['text']}</li>" for m in figures["milestones"]]
for n in nodes:
    wanted_page.append(f"<td>{group(n['calls'])}</td><td>{n['share'] * 100:.1f}%</td>")
wanted_bulletin = [f"Most calls: day {us(day['date'])} ({group(day['calls'])})"]
calls = [m for m in figures["milestones"] if m["counter"] == "calls"]
if calls:
    wanted_bulletin.append(calls[-1]["text"])
missing = [w for w in wanted_page if w not in page] + [w for w in wanted_bulletin if w not in bulletin]
for m in missing:
    print("missing:", m)
sys.exit(1 if missing else 0)
PY
    done
    # The sample board of the manual and the pictures, as it is.
    cp -r "$here/../../examples/board" "$scratch/sample"
    (
      cd "$scratch/sample" || exit 1
      "$report" export --csv >export.csv && "$report" summary --json --top 5 >summary.json &&
        "$report" summary --json --by node >nodes.json &&
        python3 "$here/figures_check.py" export.csv summary.json nodes.json 0 - - 5
    ) || fail "the sample board: the figures differ"
    # The history edited as meant: node 2's reset, the board's three nights.
    expect 0 summary --json --node 2
    grep -q '"last_reset": "2026-' out.txt || fail "no reset in the test's history"
    expect 0 summary --json
    grep -q '"longest_gap": 3' out.txt || fail "no gap in the test's history"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
