#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 20) on a copy of its seed corpus, printing the executions each ran.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config tail dates number_mask pcbstats history history_tool display report_history report_args)
"$top/tools/need-packages.sh" clang cmake ninja-build
# The sanitizer and fuzzer runtime of whichever clang is installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
"$top/tools/need-packages.sh" "libclang-rt-$clang_major-dev"
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUORVELT_FUZZ=ON \
  -DQUORVELT_TESTS=OFF -DQUORVELT_BENCH=OFF >/dev/null
cmake --build "$top/build-fuzz" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  cp "$top/fuzz/corpus/$target/"* "$work/$target/"
  log="$work/$target.log"
  # cairo's text loads fontconfig, which keeps its caches by design.
  if LSAN_OPTIONS=suppressions=$top/.ci/lsan.supp "$top/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target-" "$work/$target" >"$log" 2>&1; then
    execs=$(grep -oE 'Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo "?")
    echo "fuzz_$target: $execs executions in ${seconds}s, nothing found"
  else
    echo "fuzz_$target: FAILED"
    tail -40 "$log"
    cp "$work/$target-"* "$top/fuzz/" 2>/dev/null || true
    status=1
  fi
done
exit $status
