#!/usr/bin/env bash
# Two or more builds of the program, each paired with the one-process floor,
# taking turns pair by pair in one board's folder, so a busy moment of a
# shared machine falls on all of them alike. One runner process starts every
# run (`quorvelt_floor versus`): no pause between two runs, one run of the
# first build and one floor first, not counted (so a board never run has its
# bulletin), and each build's order within its pair turned about
# round by round, so neither side of a pair always takes the first place
# (after a pause, whose idle cores and cold caches cost a 3 ms run some
# 0.1 ms) nor always runs after the other. A pair's times are a process's
# whole life as its parent sees it: fork, exec, the run, its exit and the
# wait. Prints per build the medians of wall, floor and ratio (with the
# lowest and highest ratio), of user and system time, the ratio of the
# pairs in each order, and of the CPU time (user and system together, the
# one exact figure of a short run's: the kernel splits it by its ticks).
#
#   bench/versus.sh BOARD_DIR ROUNDS [--sync] PROGRAM...
#   (the floor from $FLOOR, by default build/bench/quorvelt_floor)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
floor=${FLOOR:-$top/build/bench/quorvelt_floor}
dir=$1 rounds=$2
shift 2
sync=()
if [ "${1:-}" = --sync ]; then sync=(--sync); shift; fi
builds=()
for program in "$@"; do builds+=(-- "$(realpath "$program")" /U=NO); done
cd "$dir"
nice "$floor" versus "$rounds" Quorvelt.Dat PCBSTATS.DAT BLT/STATS.BLT "${sync[@]}" "${builds[@]}"
