#!/usr/bin/env bash
# The maths' tables and polynomials (src/maths/tables.h) are what scripts/maths-tables writes with
# this machine's sollya, to the bit: nothing in them was edited by hand or fitted by another script.
#   maths_tables_test.sh PROJECT_FOLDER
set -u
cd "$1" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/maths-tables "$work/tables.h" || {
    echo "FAIL: scripts/maths-tables failed"
    exit 1
}
if ! cmp -s "$work/tables.h" src/maths/tables.h; then
    diff "$work/tables.h" src/maths/tables.h | head -20
    echo "FAIL: src/maths/tables.h is not what scripts/maths-tables writes: run it and commit"
    exit 1
fi
echo "passed: src/maths/tables.h is scripts/maths-tables' output"
