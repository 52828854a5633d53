#!/usr/bin/env bash
# tests/layers.sh on small trees: the table in the document it is given
# decides what each layer may include.
#   layers_rules.sh CASE
set -uo pipefail
source "$(dirname "$0")/lib/common.sh"
check=$(realpath "$(dirname "$0")/layers.sh")
case_name=${1:?case}

# tree RULE_ROWS INCLUDE: src/low and src/high, high/a.cpp including INCLUDE,
# and a document whose table holds RULE_ROWS.
tree() {
  rm -rf src doc.md
  mkdir -p src/low src/high
  echo '#pragma once' >src/low/b.h
  printf '#include "%s"\n' "$2" >src/high/a.cpp
  { echo '# Layers'; echo; echo '| layer | may include |'; echo '|---|---|'
    printf '%b' "$1"; echo; echo 'Text after the table.'; } >doc.md
}

case $case_name in
  rules_from_the_table)
    in_scratch layers
    # rows; include; expected status; words the check says
    while IFS=';' read -r rows include status words; do
      tree "$rows" "$include"
      said=$(bash "$check" src doc.md)
      got=$?
      [ "$got" -eq "$status" ] || fail "rows '$rows', $include: status $got, said: $said"
      [[ $said == *"$words"* ]] || fail "rows '$rows', $include: said '$said', not '$words'"
    done <<'TABLE'
| `low` | itself only |\n| `high` | `low` |\n;high/c.h;0;PASS
| `low` | itself only |\n| `high` | `low` |\n;low/b.h;0;PASS
| `low` | itself only |\n| `high` | itself only |\n;low/b.h;1;high/a.cpp includes low/b.h
| `low`, `high` | itself only |\n;low/b.h;1;high/a.cpp includes low/b.h
| `low` | itself only |\n;low/b.h;1;high/a.cpp is in no layer of the table
| `low` | itself only |\n| `high` | `low`, `mid` |\n;low/b.h;1;names mid, which is no folder
| `low` | itself only |\n| `high` | itself only |\n| `main.cpp`, the programs' `*_main.cpp` | anything |\n;low/b.h;1;high/a.cpp includes low/b.h
TABLE
    # a document without the table checks nothing and says so
    tree '' low/b.h
    printf '# Layers\n\nNo table.\n' >doc.md
    said=$(bash "$check" src doc.md) && fail "no table passed: $said"
    [[ $said == *"no '| layer | may include |' table"* ]] || fail "no table: said '$said'"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
finish
