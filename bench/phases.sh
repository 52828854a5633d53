#!/usr/bin/env bash
# Where a run's time goes beside the floor's, phase by phase, from kernel
# tracepoints (perf record; no tracer stops the process, as strace would):
# the front (start to the first copy: reading, formatting, writing the work
# file), the copy (to the first fsync), that sync, the rename, the erasure of
# the work file and the end (for the program: the screen, the board lock's
# file erased, the end of its last thread). PROGRAM and the floor (with
# its syncs) take turns N times in the board's folder; medians in ms.
# A run is timed from its exec to its exit: the fork, the kernel's part of
# the exec and the process's teardown, which bench/versus.sh counts, are
# left out, so its ratio is of the runs' own work.
#
#   bench/phases.sh BOARD_DIR N PROGRAM
#   (the floor from $FLOOR, by default build/bench/quorvelt_floor)
# The first fsync of a build that syncs the work file's folder is that one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
floor=${FLOOR:-$top/build/bench/quorvelt_floor}
dir=$1 rounds=$2 program=$(realpath "$3")
data=$(mktemp)
trap 'rm -f "$data"' EXIT
cd "$dir"
events=sched:sched_process_exec,sched:sched_process_exit
for call in copy_file_range fsync rename renameat unlink; do
  events+=,syscalls:sys_enter_$call,syscalls:sys_exit_$call
done
perf record -q -e "$events" -o "$data" -- bash -c "for _ in \$(seq $rounds); do
  '$program' /U=NO >/dev/null; '$floor' floor Quorvelt.Dat PCBSTATS.DAT BLT/STATS.BLT --sync; done" \
  2>/dev/null
perf script -i "$data" -F comm,pid,time,event 2>/dev/null | python3 -c '
import statistics, sys
runs, order = {}, []
for line in sys.stdin:
    f = line.split()
    if len(f) < 4:
        continue
    comm, pid, t, ev = f[0], f[1], float(f[2].rstrip(":")), f[3].rstrip(":").split(":")[-1]
    if ev == "sched_process_exec":
        if comm not in ("bash", "seq"):
            runs[pid] = {"who": "floor" if "floor" in comm else "program", "start": t}
            order.append(pid)
        continue
    r = runs.get(pid)
    if r is None:
        continue
    first = {"sys_enter_copy_file_range": "copy", "sys_enter_fsync": "sync0", "sys_exit_fsync": "sync1"}
    # The program renames in the bulletin's folder (renameat), the floor by path.
    last = {"sys_enter_rename": "ren0", "sys_exit_rename": "ren1",
            "sys_enter_renameat": "ren0", "sys_exit_renameat": "ren1"}
    # The erasure is the first unlink after the last rename, the work
    # file (the program erases the file of its board lock after it).
    erase = {"sys_enter_unlink": "unl0", "sys_exit_unlink": "unl1"}
    if ev in first:
        r.setdefault(first[ev], t)
    elif ev in last:
        r[last[ev]] = t
        r.pop("unl0", None)
        r.pop("unl1", None)
    elif ev in erase:
        r.setdefault(erase[ev], t)
    elif ev == "sched_process_exit":
        r["end"] = max(r.get("end", 0.0), t)
marks = ["start", "copy", "sync0", "sync1", "ren0", "ren1", "unl0", "unl1", "end"]
names = ["front", "copy", "sync", "to rename", "rename", "to erase", "erase", "to end"]
done = {"program": [], "floor": []}
for pid in order:
    r = runs[pid]
    if all(m in r for m in marks):
        spans = [(r[b] - r[a]) * 1e3 for a, b in zip(marks, marks[1:])]
        done[r["who"]].append(spans + [(r["end"] - r["start"]) * 1e3])
print("%-8s" % "ms" + "".join("%10s" % n for n in names + ["total"]))
for who in ("program", "floor"):
    if done[who]:
        print("%-8s" % who + "".join("%10.2f" % statistics.median(c) for c in zip(*done[who])))
'
