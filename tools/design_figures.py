#!/usr/bin/env python3
"""Design figures of a source tree: error idioms in the core, the longest
functions, folder sizes, include edges, folder cycles, climbing includes and
the homes of facts that should have one. tools/design_figures.sh runs it on a
checkout or a git revision.

    design_figures.py TREE
    design_figures.py BEFORE_TREE AFTER_TREE     (each figure before and after)

Counts are of production code: tests (*_test.cpp), test doubles (testing/),
benchmarks and fuzz targets are left out unless a figure says otherwise.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

CORE = ["base", "dos", "console", "dates", "settings", "stats", "bulletin", "run"]
COMPANIONS = ["view", "report", "history"]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def strip_comments(text):
    """Text with comments blanked and string contents kept, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('R"', i):
            j = text.find('"', i + 2)
            delim = ")" + text[i + 2:text.find("(", i)] + '"'
            k = text.find(delim, j)
            k = n if k < 0 else k + len(delim)
            out.append(text[i:k])
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def blank_strings(code):
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', re.sub(r"'(\\.|[^'\\\n])*'", "''", code))


def is_test(rel):
    return rel.endswith("_test.cpp") or "/testing/" in rel


def sources(tree, folder):
    found = []
    for root, _, files in os.walk(os.path.join(tree, folder)):
        for name in files:
            if name.endswith((".cpp", ".h", ".h.in")):
                rel = os.path.relpath(os.path.join(root, name), tree)
                found.append(rel)
    return sorted(found)


def src_folders(tree):
    base = os.path.join(tree, "src")
    return sorted(d for d in os.listdir(base) if os.path.isdir(os.path.join(base, d)))


# --- error idioms --------------------------------------------------------

# Each idiom: a name, a pattern over comment-free code, and a note on what
# the pattern takes as one site.
IDIOMS = [
    ("Status / Result<T> result", r"\b(Status|Result<[^;{()]*>)\s+[A-Z]\w*(::\w+)?\s*\(",
     "a function returning Status or Result<T>"),
    ("HostError result", r"\bHostError\s+[A-Z]\w*(::\w+)?\s*\(",
     "a function returning HostError"),
    ("sticky error state read", r"\b(DosFailed|DosErrorNumber|ErrorState)\s*\(|\bDosErrorState\b",
     "DosFailed(), DosErrorNumber(), ErrorState() or DosErrorState named"),
    ("sentinel", r"\bkNoHandle\b|\breturn\s+-1\s*;|[=!]=\s*-1\b",
     "kNoHandle, return -1, a test for -1, and a declaration whose comment gives a value that "
     "stands for a failure (\"or -1 on failure\", \"true ... on failure\")"),
    ("status out-parameter", r"\bint16_t\s*[&*]\s*status\b|\bint\s*[&*]\s*status\b",
     "an int status passed by reference or pointer"),
    ("phase outcome type", r"\b(PhaseResult|BulletinOutcome|RunOutcome|CopyStage|LongHistoryOutcome)\b|\bwrite_error\b",
     "PhaseResult, BulletinOutcome, RunOutcome, CopyStage or write_error named"),
    ("DOS number as int", r"\bint16_t\s+(Read|Write|Append|Publish)\w*\s*\([^;{]*\)\s*[;{]|\bint16_t\s*\*\s*told\b",
     "an int16_t reader/writer result or a `told` out-parameter"),
    ("bool plus errno", r"\berrno\s*=[^=]|\bbool\s+FollowLinks\b",
     "errno set as a result channel, FollowLinks' bool"),
    ("null plus error pointer", r"\bHostError\s*\*\s*\w+",
     "a HostError* out-parameter"),
    ("error text empty on success", r"std::string\s*\*\s*error\b|std::string\s*&\s*error\b|\berror\.empty\(\)|(?<!explained\.)\breason\.empty\(\)|\bproblem\.empty\(\)",
     "a string error out-parameter or a test of its emptiness (not a host's optional words)"),
    ("exit-status int", r"\bint\s+ExitStatus\b|\breturn\s+[12]\s*;\s*$|\bkStatus\w*\b",
     "ExitStatus, return 1/2, a kStatus constant"),
]


def documented_sentinels(text):
    """Declarations of a plain value (not a result type) whose comment says
    which value means a failure."""
    found = 0
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if not re.match(r"\s*//.*\b(-1|kNoHandle|true|false|0|nullptr|empty)\b.*\bon failure\b|"
                        r"\s*//.*\bor (-1|kNoHandle|nullptr)\b", line, re.I):
            continue
        j = i + 1
        while j < len(lines) and lines[j].strip().startswith("//"):
            j += 1
        if j < len(lines) and re.search(r"\w\s*\(", lines[j]) and \
                not re.search(r"\b(Status|Result<|HostError)\b", lines[j]):
            found += 1
    return found


def idiom_sites(tree, folders):
    counts = {name: 0 for name, _, _ in IDIOMS}
    files = {name: set() for name, _, _ in IDIOMS}
    for folder in folders:
        for rel in sources(tree, os.path.join("src", folder)):
            if is_test(rel) or rel.endswith("_main.cpp"):
                continue
            code = strip_comments(read(os.path.join(tree, rel)))
            plain = blank_strings(code)
            for name, pattern, _ in IDIOMS:
                hits = len(re.findall(pattern, plain, re.M))
                if name == "sentinel":
                    hits += documented_sentinels(read(os.path.join(tree, rel)))
                if hits:
                    counts[name] += hits
                    files[name].add(rel[len("src/"):])
    return counts, files


def print_idioms(tree):
    core, core_files = idiom_sites(tree, CORE)
    comp, _ = idiom_sites(tree, COMPANIONS)
    print("## Error idioms (sites in production code)")
    print()
    print("| idiom | core (base to run) | files | companions (view, report, history) |")
    print("|---|---|---|---|")
    for name, _, _ in IDIOMS:
        print(f"| {name} | {core[name]} | {len(core_files[name])} | {comp[name]} |")
    present = sum(1 for name, _, _ in IDIOMS if core[name])
    present_all = sum(1 for name, _, _ in IDIOMS if core[name] or comp[name])
    print(f"| **idioms present** | **{present}** | | **{present_all}** (with the core) |")
    print()
    print("What counts as a site:")
    for name, _, note in IDIOMS:
        print(f"- {name}: {note}")
    print()


# --- longest functions ---------------------------------------------------

NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof",
                 "decltype", "static_assert", "defined", "noexcept", "requires"}


def functions(code):
    """(name, first line, last line) of every function body in the code,
    methods defined in a class included; lambdas count with their function."""
    code = blank_strings(code)
    found = []
    stack = []  # kinds of the open braces
    header_start = 0  # index where the current declaration began
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c == "#" and (i == 0 or code[i - 1] == "\n"):
            j = code.find("\n", i)
            while j > 0 and code[j - 1] == "\\":
                j = code.find("\n", j + 1)
            i = n if j < 0 else j
            header_start = i
            continue
        if c == "{":
            inside_function = any(k[0] == "function" for k in stack)
            header = code[header_start:i]
            kind = ("other",)
            if not inside_function:
                h = " ".join(header.split())
                if re.search(r"\b(namespace|extern)\b[^()]*$", h) and "(" not in h:
                    kind = ("scope",)
                elif re.search(r"\b(class|struct|union|enum)\b", h) and "(" not in h.split("=")[0]:
                    kind = ("scope",)
                elif re.search(r"=\s*$", h) or re.search(r"\breturn\b", h):
                    kind = ("other",)
                else:
                    name = function_name(h)
                    if name:
                        kind = ("function", name, code.count("\n", 0, header_start + len(header) - len(header.lstrip())) + 1)
            stack.append(kind)
            header_start = i + 1
        elif c == "}":
            if stack:
                kind = stack.pop()
                if kind[0] == "function":
                    found.append((kind[1], kind[2], code.count("\n", 0, i) + 1))
            header_start = i + 1
        elif c == ";":
            header_start = i + 1
        elif c == ":" and not any(k[0] == "function" for k in stack):
            # access specifiers end a declaration; scope operators and
            # constructor initialisers do not
            if re.search(r"\b(public|private|protected)\s*$", code[header_start:i]):
                header_start = i + 1
        i += 1
    return found


def function_name(header):
    m = re.match(r"^(.*?)\(", header)
    if not m:
        return None
    before = m.group(1).strip()
    if before.endswith("operator"):
        before += "()"
    words = re.findall(r"[~\w:]+(?:\(\))?$", before)
    if not words:
        return None
    name = words[0]
    last = name.split("::")[-1]
    if last in NOT_FUNCTIONS or not re.match(r"[~A-Za-z_]", last):
        return None
    # a function header ends in its parameter list and qualifiers, an
    # initialiser list, or a trailing return type
    return name


def print_longest(tree, count=10):
    rows = []
    files = []
    for folder in src_folders(tree):
        files += sources(tree, os.path.join("src", folder))
    files += sources(tree, "tools")
    files += [f for f in sources(tree, "src") if f.count("/") == 1]
    for rel in sorted(set(files)):
        if is_test(rel):
            continue
        code = strip_comments(read(os.path.join(tree, rel)))
        for name, first, last in functions(code):
            rows.append((last - first + 1, name, rel, first))
    rows.sort(key=lambda r: (-r[0], r[2], r[3]))
    print(f"## Longest functions (top {count}, lines from the name to the closing brace)")
    print()
    print("| lines | function | file |")
    print("|---|---|---|")
    for lines, name, rel, first in rows[:count]:
        print(f"| {lines} | `{name}` | {rel}:{first} |")
    over = sum(1 for r in rows if r[0] > 60)
    print()
    print(f"Functions over 60 lines: {over} of {len(rows)}.")
    print()


# --- folders -------------------------------------------------------------

def count_lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def print_sizes(tree):
    prod, alltotal = {}, {}
    for folder in src_folders(tree):
        p = a = 0
        for rel in sources(tree, os.path.join("src", folder)):
            lines = count_lines(os.path.join(tree, rel))
            a += lines
            if not is_test(rel):
                p += lines
        prod[folder], alltotal[folder] = p, a
    tp, ta = sum(prod.values()), sum(alltotal.values())
    print("## Folder sizes (src/, lines)")
    print()
    print("| folder | production | share | with tests | share |")
    print("|---|---|---|---|---|")
    for folder in sorted(prod, key=lambda f: -prod[f]):
        print(f"| {folder} | {prod[folder]} | {100 * prod[folder] / tp:.1f}% | "
              f"{alltotal[folder]} | {100 * alltotal[folder] / ta:.1f}% |")
    print(f"| **all** | {tp} | | {ta} | |")
    print()


def include_edges(tree):
    edges = defaultdict(int)
    for folder in src_folders(tree):
        for rel in sources(tree, os.path.join("src", folder)):
            if rel.endswith("_main.cpp"):
                continue
            for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', read(os.path.join(tree, rel)), re.M):
                if "/" not in inc:
                    continue
                to = inc.split("/")[0]
                if to != folder and os.path.isdir(os.path.join(tree, "src", to)):
                    edges[(folder, to)] += 1
    return edges


def cycles(edges):
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    for v in sorted(set(a for a, _ in edges) | set(b for _, b in edges)):
        if v not in index:
            visit(v)
    return out


def print_edges(tree):
    edges = include_edges(tree)
    print(f"## Include edges between folders ({len(edges)} edges, "
          f"{sum(edges.values())} includes; the programs' *_main.cpp left out)")
    print()
    by_from = defaultdict(list)
    for (a, b), n in sorted(edges.items()):
        by_from[a].append(f"{b} {n}")
    print("| folder | includes (folder, count) |")
    print("|---|---|")
    for a in sorted(by_from):
        print(f"| {a} | {', '.join(by_from[a])} |")
    print()
    found = cycles(edges)
    print("## Folder cycles")
    print()
    print("none" if not found else "\n".join("- " + " <-> ".join(c) for c in found))
    print()


def print_climbing(tree):
    print("## Climbing includes")
    print()
    up = []
    for rel in sources(tree, "src"):
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', read(os.path.join(tree, rel)), re.M):
            if inc.startswith("../") or "/../" in inc:
                up.append(f"{rel} includes {inc}")
    check = os.path.join(tree, "tests", "layers.sh")
    refused = []
    if os.path.exists(check):
        run = subprocess.run(["bash", check, os.path.join(tree, "src")], capture_output=True,
                             text=True, cwd=tree)
        refused = [line for line in run.stdout.splitlines() if line.startswith("FAIL")]
    print(f"- includes through `..`: {len(up)}")
    for line in up:
        print(f"  - {line}")
    print(f"- includes the tree's own layer check refuses (tests/layers.sh): {len(refused)}")
    for line in refused:
        print(f"  - {line}")
    print()


# --- facts ---------------------------------------------------------------

def production_files(tree, with_tools=True):
    files = [f for f in sources(tree, "src") if not is_test(f)]
    if with_tools:
        files += [f for f in sources(tree, "tools")]
    return files


def code_lines(tree, rel):
    return strip_comments(read(os.path.join(tree, rel))).split("\n")


def homes(tree, files, pattern, skip=None):
    found = []
    for rel in files:
        for number, line in enumerate(code_lines(tree, rel), 1):
            if re.search(pattern, line) and not (skip and re.search(skip, line)):
                found.append(f"{rel}:{number}")
    return found


def print_fact(name, found, note=""):
    places = sorted(set(h.rsplit(":", 1)[0] for h in found))
    print(f"| {name} | {len(places)} | {len(found)} | {', '.join(places) or '-'}{';' + note if note else ''} |")


def print_facts(tree):
    prod = production_files(tree)
    scripts = [os.path.relpath(os.path.join(r, f), tree)
               for folder in ("tools", "bench", "fuzz") for r, _, fs in os.walk(os.path.join(tree, folder))
               for f in fs if f.endswith((".cpp", ".sh"))]
    print("## Facts and their homes (files, lines; production code and tools)")
    print()
    print("| fact | files | lines | where |")
    print("|---|---|---|---|")
    # the record count of a history: a division of a size by the record length
    rounding = homes(tree, prod,
                     r"(nearbyint|lround|std::round)\s*\(.*(\bsize(_in_bytes)?\b|kSize)|"
                     r"\b(size\w*)\s*[/%]\s*(DayTotals::kSize|20)\b|[/%]\s*DayTotals::kSize\b")
    # a block's records are not a history's count
    rounding = [h for h in rounding if "kBlockSize" not in code_lines(tree, h.rsplit(":", 1)[0])[int(h.rsplit(":", 1)[1]) - 1]]
    print_fact("record count of a history (size over the record length)", rounding)
    for h in rounding:
        rel, number = h.rsplit(":", 1)
        line = code_lines(tree, rel)[int(number) - 1].strip()
        rule = "half to even" if re.search(r"nearbyint|lround|round\(", line) else (
            "down, and the remainder" if "%" in line and "/" in line else
            "the remainder" if "%" in line else "down")
        print(f"|  | | | {h}: {rule} |")
    record = homes(tree, sorted(set(prod + scripts)),
                   r"(\b20\b.*([Rr]ecord|kSize|bytes))|(([Rr]ecord|kSize)\w*\s*=\s*20\b)|(\* *20\b)|(\b20 *\*)",
                   skip=r"\b(20[0-9][0-9]|19[0-9][0-9])\b|%20|0x20|'\\x20'")
    record = [h for h in record if not h.startswith("src/report/")
              or re.search(r"kSize|[Rr]ecord", code_lines(tree, h.rsplit(":", 1)[0])[int(h.rsplit(":", 1)[1]) - 1])]
    print_fact("the 20-byte history record", record)
    # the number itself, outside the screen's texts (which a static_assert
    # ties to it where they stand)
    wait = [h for h in homes(tree, prod, r"\b15\b.*[Ss]econd|[Ss]econd.*\b15\b|\b15\s*\*\s*kTicks|kTicks\w*\s*\*\s*15\b",
                             skip=r"static_assert")
            if re.search(r"\b15\b", blank_strings(code_lines(tree, h.rsplit(":", 1)[0])[int(h.rsplit(":", 1)[1]) - 1]))]
    shown = homes(tree, prod, r'"[^"]*\b15 Seconds|" 15"')
    print_fact("the 15-second wait (the number)", wait,
               f" texts showing it: {', '.join(shown) or 'none'}")
    # structs holding the four counters
    counters = []
    for rel in prod + [f for f in sources(tree, "src") if is_test(f)]:
        code = blank_strings(strip_comments(read(os.path.join(tree, rel))))
        for m in re.finditer(r"\bstruct\s+(\w+)\s*(?:final\s*)?\{", code):
            depth, j = 1, m.end()
            while depth and j < len(code):
                depth += {"{": 1, "}": -1}.get(code[j], 0)
                j += 1
            body = code[m.end():j]
            fields = re.findall(r"\b(messages|calls|uploads|downloads)\b\s*(?:=|;|\{|,)", body)
            if len(set(fields)) == 4:
                order = []
                for f in fields:
                    if f not in order:
                        order.append(f)
                counters.append(f"{rel}:{code.count(chr(10), 0, m.start()) + 1}")
                counters[-1] += f" `{m.group(1)}` ({', '.join(order)})"
    places = sorted(set(c.split(":")[0] for c in counters))
    print(f"| the four counters' structs | {len(places)} | {len(counters)} | "
          f"{'; '.join(counters) or '-'} |")
    print_fact("the screen's colours 10-14 (constants)",
               homes(tree, prod, r"constexpr\s+uint8_t\s+k\w+\s*=\s*1[0-4]\s*;"))
    print_fact("the frame's inner width 77 (constants)",
               homes(tree, prod, r"constexpr\s+\w+\s+k\w*(Inner|Inside|Frame)\w*\s*=\s*77\b"))
    # a halving within three lines of the frame's width
    centring = []
    for rel in prod:
        lines = code_lines(tree, rel)
        for number, line in enumerate(lines, 1):
            near = " ".join(lines[max(0, number - 4):number])
            if re.search(r"/\s*2(\.0)?\b", line) and re.search(r"\b(kInside|kFrameInner|77)\b", near):
                centring.append(f"{rel}:{number}")
    print_fact("a centring of a title in the frame (the margin worked out)", centring)
    names = {"Quorvelt.Dat": r'"Quorvelt\.Dat"', "Quorvelt.Tmp": r'"Quorvelt\.Tmp"',
             "Quorvelt.Bak": r'"Quorvelt\.Bak"', "Quorvelt.cfg": r'"Quorvelt\.cfg',
             "PCBSTATS.DAT": r'"PCBSTATS\.DAT'}
    for name, pattern in names.items():
        print_fact(f"file name {name} (as a literal of its own)", homes(tree, prod, pattern))
    version = ""
    cm = read(os.path.join(tree, "CMakeLists.txt"))
    m = re.search(r"project\(\w+\s+VERSION\s+(\d+)\.(\d+)", cm)
    if m:
        version = f"{m.group(1)}.{m.group(2)}"
    vfiles = []
    pat = re.compile(r"[Vv]ersion\s+" + re.escape(version) + r"\b|\b" + re.escape(version) + r"\.\d+\b")
    for root, dirs, fs in os.walk(tree):
        dirs[:] = [d for d in dirs if d not in (".git", "build") and not d.startswith("build")]
        for f in fs:
            path = os.path.join(root, f)
            try:
                if pat.search(read(path)):
                    vfiles.append(os.path.relpath(path, tree))
            except (OSError, UnicodeError):
                pass
    shown = ", ".join(sorted(vfiles)[:8]) + (" ..." if len(vfiles) > 8 else "")
    print(f"| the version {version} (files that state it) | {len(vfiles)} | | {shown} |")
    print()


def figures(tree):
    print_idioms(tree)
    print_longest(tree)
    print_sizes(tree)
    print_edges(tree)
    print_climbing(tree)
    print_facts(tree)


def sections(text):
    """{section title: (table rows as lists of cells, other lines)}"""
    found, title = {}, None
    for line in text.splitlines():
        if line.startswith("## "):
            title = re.sub(r"\s*\(.*", "", line[3:])
            found[title] = ([], [line[3:]])
        elif title and line.startswith("|") and not re.match(r"^\|[-| ]*$", line):
            found[title][0].append([c.strip() for c in line.strip("|").split("|")])
        elif title and line.strip() and not line.startswith("|"):
            found[title][1].append(line)
    return found


def compare(before_tree, after_tree):
    """Each figure before and after, side by side."""
    import contextlib
    import io
    texts = []
    for tree in (before_tree, after_tree):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            figures(tree)
        texts.append(sections(out.getvalue()))
    before, after = texts
    for title in after:
        rows_b, notes_b = before.get(title, ([], []))
        rows_a, notes_a = after[title]
        print(f"## {title}: before | after")
        print()
        if title.startswith("Longest functions"):
            print("| rank | before | lines | after | lines |")
            print("|---|---|---|---|---|")
            for i in range(max(len(rows_b), len(rows_a)) - 1):
                b = rows_b[i + 1] if i + 1 < len(rows_b) else ["", "", ""]
                a = rows_a[i + 1] if i + 1 < len(rows_a) else ["", "", ""]
                print(f"| {i + 1} | {b[1]} ({b[2]}) | {b[0]} | {a[1]} ({a[2]}) | {a[0]} |")
        elif rows_a or rows_b:
            header = (rows_a or rows_b)[0]
            keys = [r[0] for r in rows_b[1:]] + [r[0] for r in rows_a[1:] if r[0] not in
                                                  [k[0] for k in rows_b[1:]]]
            if title.startswith("Facts"):
                header = header[:3]
            cells = len(header) - 1
            print("| " + header[0] + " | " + " | ".join(f"{h} before | {h} after" for h in header[1:cells + 1]) + " |")
            print("|---" * (1 + 2 * cells) + "|")
            by_b = {r[0]: r[1:] for r in rows_b[1:] if r[0]}
            by_a = {r[0]: r[1:] for r in rows_a[1:] if r[0]}
            for key in keys:
                if not key:
                    continue
                b = by_b.get(key, ["-"] * cells)
                a = by_a.get(key, ["-"] * cells)
                print("| " + key + " | " + " | ".join(f"{b[i] if i < len(b) else ''} | {a[i] if i < len(a) else ''}"
                                                     for i in range(cells)) + " |")
        print()
        for note_b, note_a in zip(notes_b[1:], notes_a[1:]):
            if note_b != note_a:
                print(f"- before: {note_b}")
                print(f"- after: {note_a}")
            elif (not note_b.startswith("- ") and not note_b.endswith(":")) or \
                    title.startswith("Climbing"):
                print(note_a)
        print()


def main():
    if len(sys.argv) == 3:
        compare(sys.argv[1], sys.argv[2])
    else:
        figures(sys.argv[1])


if __name__ == "__main__":
    main()
