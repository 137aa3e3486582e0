#!/usr/bin/env bash
# scripts/prove-maths writes its record only for a proof that passed: a prover that fails leaves the
# committed record as it was and says so; one that passes replaces it. Run on a copy of the script
# with a stand-in prover.
#   prove_maths_record_test.sh
set -u
project=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/scripts" "$work/src/maths" "$work/cmake" "$work/tests/data" "$work/build"
cp "$project/scripts/prove-maths" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/setup"
cp "$work/scripts/setup" "$work/scripts/build"
echo "float f();" >"$work/src/maths/f.h"
echo "-ffp-contract=off" >"$work/cmake/same-math.flags"
echo "the committed record" >"$work/tests/data/maths-proof.txt"
prover() {
    printf '#!/bin/sh\necho "sinf: %s"\nexit %s\n' "$1" "$2" >"$work/build/zovore1_prove_maths"
    chmod +x "$work/scripts/setup" "$work/scripts/build" "$work/build/zovore1_prove_maths"
}

prover "1 wrong" 1
"$work/scripts/prove-maths" >"$work/out" 2>&1 && fail "a failed proof ended with status 0"
[ "$(cat "$work/tests/data/maths-proof.txt")" = "the committed record" ] ||
    fail "a failed proof overwrote the record: $(cat "$work/tests/data/maths-proof.txt")"
grep -q "the prover failed (status 1)" "$work/out" ||
    fail "it did not say what failed: $(cat "$work/out")"
[ ! -e "$work/tests/data/maths-proof.txt.part" ] || fail "a failed proof left its part record"

prover "0 wrong" 0
"$work/scripts/prove-maths" >"$work/out" 2>&1 || fail "a passing proof failed: $(cat "$work/out")"
record=$work/tests/data/maths-proof.txt
grep -q "^sinf: 0 wrong$" "$record" || fail "a passing proof kept the old record"
grep -q "sha256 .* src/maths/f.h$" "$record" || fail "the record names no source"
echo "the record is written only for a proof that passed"
