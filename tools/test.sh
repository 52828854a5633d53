#!/usr/bin/env bash
# Builds Quorvelt with all of its tests and runs them, whatever state an
# earlier command left the build folder in.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/need-packages.sh" cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
  libfaketime tmux libansilove-dev libpng-dev libcairo2-dev pkg-config chromium dpkg-dev lintian systemd strace logrotate \
  groff-base bsdextrautils
cmake -S "$top" -B "$top/build" -G Ninja -DQUORVELT_TESTS=ON -DQUORVELT_BENCH=ON >/dev/null
cmake --build "$top/build"
ctest --test-dir "$top/build" --output-on-failure --no-tests=error -j"$(nproc)"
