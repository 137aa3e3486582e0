#!/usr/bin/env bash
# The committed maths proof (scripts/prove-maths) is of the maths as they are: it names every file
# of src/maths and the flags, the SHA-256 of each file it names is the file's, and every function
# was checked on all 2^32 arguments with none wrong and no disagreement of its filter with MPFR.
#   maths_proof_test.sh PROJECT_FOLDER
set -u
cd "$1" || exit 1
record=tests/data/maths-proof.txt
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
[ -s "$record" ] || {
    echo "FAIL: no $record: run scripts/prove-maths"
    exit 1
}
while read -r _ digest file; do
    [ "$(sha256sum <"$file" | cut -d' ' -f1)" = "$digest" ] ||
        fail "$file changed since the proof: run scripts/prove-maths and commit its record"
done < <(grep '^sha256 ' "$record")
for file in src/maths/* cmake/same-math.flags; do
    grep -q "^sha256 [0-9a-f]* $file$" "$record" || fail "the proof was not of $file"
done
for function in sin cos asin acos; do
    grep -q "^$function: 4294967296 arguments checked, 0 wrong; .*, 0 disagree$" "$record" ||
        fail "the record does not prove $function: $(grep "^$function:" "$record")"
done
[ "$failed" -ne 0 ] || echo "passed: the proof is of these maths"
exit "$failed"
