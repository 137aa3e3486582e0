#!/usr/bin/env bash
# One build's physics against the committed exact states, byte for byte: the demo's 3,000 ticks
# (the events and some ticks' states in clear, and the SHA-256 of the whole output), the pile's
# digests, the maths functions' digests, and Bullet's classic workloads' digests (every 30th
# tick's in clear, and the SHA-256 of every tick's). The build's timeline program is run by the command
# given, so that every platform's build is held to the same files.
#   same_physics.sh COMMAND ...   e.g. build/zovore1_timeline, or wine, node or qemu-aarch64 and
#                                 the build's timeline program
# With ZOVORE1_UPDATE_EXACT_STATES=1 it writes the committed files from this build instead, and
# reports the test skipped (status 77), not passed; only the machine's own build, run as it is, may
# write them, never one run by wine, node or qemu. (The pictures' ZOVORE1_UPDATE_REFERENCE leaves
# them alone.)
set -u
update=${ZOVORE1_UPDATE_EXACT_STATES:-}
if [ "$update" = 1 ] && [ $# -ne 1 ]; then
    echo "FAIL: only the machine's own build writes the exact states, not one run by '$1'"
    exit 1
fi
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The ticks whose states stay in clear: the first ones, the explosion, the tick where the C
# libraries' sines once parted, and later ones.
kept=" 1 2 3 100 268 279 300 900 1500 3000 "

timeline() {
    # Wine ends its lines with CR LF.
    timeout 900 "$@" 2>"$work/errors" | tr -d '\r'
    local status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
        echo "FAIL: '$*' ended with status $status" >&2
        head -20 "$work/errors" >&2
        return 1
    fi
}

timeline "$@" --exact 3000 >"$work/exact" || exit 1
# A state line starts with its tick; event lines are indented.
{
    awk -v kept="$kept" '/^[0-9]+ / && index(kept, " " $1 " ") == 0 { next } { print }' "$work/exact"
    echo "sha256 $(sha256sum <"$work/exact" | cut -d' ' -f1) of all $(wc -l <"$work/exact") lines"
} >"$work/exact-timeline.txt"
timeline "$@" --pile 300 >"$work/pile-digests.txt" || exit 1
timeline "$@" --math >"$work/math-digests.txt" || exit 1
for workload in pyramid ragdolls mesh machines; do
    timeline "$@" --workload "$workload" >"$work/$workload" || exit 1
    awk '!/^ *[0-9]+  / || $1 % 30 == 0 { print }' "$work/$workload"
    lines=$(wc -l <"$work/$workload")
    echo "sha256 $(sha256sum <"$work/$workload" | cut -d' ' -f1) of all $lines lines"
done >"$work/workload-digests.txt"

if [ "$update" = 1 ]; then
    cp "$work"/exact-timeline.txt "$work"/pile-digests.txt "$work"/math-digests.txt \
        "$work"/workload-digests.txt "$data/"
    echo "skipped: wrote the exact states to $data from $1; compare them with git diff"
    exit 77
fi
failed=0
for file in exact-timeline.txt pile-digests.txt math-digests.txt workload-digests.txt; do
    if ! diff -u "$data/$file" "$work/$file" >"$work/diff"; then
        echo "FAIL: $file differs from the committed one:"
        head -30 "$work/diff"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
grep -c '^[0-9][0-9]* ' "$work/exact" | xargs printf 'identical: the states of %s ticks, '
ticks=$(cat "$work"/pyramid "$work"/ragdolls "$work"/mesh "$work"/machines | grep -c '^ *[0-9]*  ')
echo "the pile's $(grep -c '^ *[0-9]' "$work/pile-digests.txt") digests, the maths functions'" \
    "digests and the workloads' $ticks"
