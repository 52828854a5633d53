#!/usr/bin/env bash
# Prints the design figures of a source tree as Markdown tables: error
# idioms in the core, the longest functions, folder sizes, include edges
# between folders, folder cycles, climbing includes and the homes of facts.
# Given two trees, prints each figure before and after, side by side.
#
#   tools/design_figures.sh               the working tree of this checkout
#   tools/design_figures.sh TREE          another checkout (read, never built)
#                                         or a git revision of this repository
#   tools/design_figures.sh BEFORE AFTER  two of those, compared
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
# tree TARGET: prints the folder that holds TARGET's files, and then its label.
tree() {
  local target=$1 dir label rev
  if [ -d "$target" ]; then
    dir=$(cd "$target" && pwd)
    label=$dir
    if git -C "$dir" rev-parse --short HEAD >/dev/null 2>&1; then
      label="$dir at $(git -C "$dir" rev-parse --short HEAD)"
      [ -z "$(git -C "$dir" status --porcelain --untracked-files=no 2>/dev/null)" ] ||
        label+=" (with changes)"
    fi
  else
    rev=$(git -C "$repo" rev-parse --short "$target^{commit}")
    dir=$(mktemp -d)
    git -C "$repo" archive "$rev" | tar -x -C "$dir"
    label="revision $rev"
  fi
  printf '%s\n%s\n' "$dir" "$label"
}
if [ $# -eq 2 ]; then
  { read -r before; read -r before_label; } < <(tree "$1")
  { read -r after; read -r after_label; } < <(tree "$2")
  [ "$before" = "$(cd "$1" 2>/dev/null && pwd)" ] || scratch+=("$before")
  [ "$after" = "$(cd "$2" 2>/dev/null && pwd)" ] || scratch+=("$after")
  echo "# Design figures: $before_label, then $after_label"
  echo
  python3 "$here/design_figures.py" "$before" "$after"
else
  { read -r dir; read -r label; } < <(tree "${1:-$repo}")
  [ "$dir" = "$(cd "${1:-$repo}" 2>/dev/null && pwd)" ] || scratch+=("$dir")
  echo "# Design figures: $label"
  echo
  python3 "$here/design_figures.py" "$dir"
fi
