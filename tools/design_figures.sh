#!/usr/bin/env bash
# Prints the design figures of a source tree as Markdown tables: error
# idioms in the core, the longest functions, folder sizes, include edges
# between folders, folder cycles, climbing includes and the homes of facts.
#
#   tools/design_figures.sh            the working tree of this checkout
#   tools/design_figures.sh DIR        another checkout (read, never built)
#   tools/design_figures.sh REV        a git revision of this repository
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
target=${1:-$repo}
if [ -d "$target" ]; then
  tree=$(cd "$target" && pwd)
  label=$tree
  if git -C "$tree" rev-parse --short HEAD >/dev/null 2>&1; then
    label="$tree at $(git -C "$tree" rev-parse --short HEAD)"
    [ -z "$(git -C "$tree" status --porcelain --untracked-files=no 2>/dev/null)" ] || label+=" (with changes)"
  fi
else
  rev=$(git -C "$repo" rev-parse --short "$target^{commit}")
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  git -C "$repo" archive "$rev" | tar -x -C "$tree"
  label="revision $rev"
fi
echo "# Design figures: $label"
echo
python3 "$here/design_figures.py" "$tree"
