#!/usr/bin/env bash
# The timeline refuses a tick count that is not a plain number in range, and an unknown mode, with
# a usage line and status 2; it runs with a good one.
#   timeline_arguments.sh TIMELINE
set -u
timeline=$1
for count in abc -5 12x 0 "" 99999999999 "1 2" --bogus; do
    "$timeline" "$count" >/dev/null 2>&1
    [ $? -eq 2 ] || { echo "FAIL: accepted '$count'"; exit 1; }
done
for args in "--exact 0" "--pile x" "--math 3" "--exact 1 2" "--workload" "--workload bogus" \
    "--workload mesh 3"; do
    # shellcheck disable=SC2086 # the words of one command line
    "$timeline" $args >/dev/null 2>&1
    [ $? -eq 2 ] || { echo "FAIL: accepted '$args'"; exit 1; }
done
"$timeline" 3 | grep -q tick || { echo "FAIL: three ticks printed no tick"; exit 1; }
echo "refused every bad argument"
