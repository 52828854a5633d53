#!/usr/bin/env bash
# Builds Quorvelt with its tests and runs them all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/need-packages.sh" cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
  faketime tmux libansilove-dev libpng-dev dpkg-dev
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j"$(nproc)"
