#!/usr/bin/env bash
# The committed maths proofs (scripts/prove-maths, on this machine and under qemu-aarch64) are of
# the maths as they are: each record names every file of src/maths and the flags, the SHA-256 of
# each file it names is the file's, and every function was checked on all 2^32 arguments with none
# wrong and no disagreement of its filter with MPFR.
#   maths_proof_test.sh PROJECT_FOLDER
set -u
cd "$1" || exit 1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
for record in tests/data/maths-proof.txt tests/data/maths-proof-arm64.txt; do
    how="scripts/prove-maths$([ "$record" = tests/data/maths-proof.txt ] || echo " arm64")"
    [ -s "$record" ] || {
        fail "no $record: run $how"
        continue
    }
    while read -r _ digest file; do
        [ "$(sha256sum <"$file" 2>/dev/null | cut -d' ' -f1)" = "$digest" ] ||
            fail "$file changed since $record was written: run $how and commit its record"
    done < <(grep '^sha256 ' "$record")
    for file in src/maths/* cmake/same-math.flags; do
        grep -q "^sha256 [0-9a-f]* $file$" "$record" ||
            fail "$record is not of $file: run $how and commit its record"
    done
    for function in sin cos asin acos; do
        grep -q "^$function: 4294967296 arguments checked, 0 wrong; .*, 0 disagree$" "$record" ||
            fail "$record does not prove $function: $(grep "^$function:" "$record")"
    done
done
[ "$failed" -ne 0 ] || echo "passed: the proofs are of these maths"
exit "$failed"
