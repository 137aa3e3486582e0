#!/usr/bin/env bash
# The web build's headless timeline, run under node, against the Linux build's: the same
# physics, tick for tick, must give the same text byte for byte. Both must run to the end and
# show the explosion: two failed runs print nothing, and nothing equals nothing.
#   web_timeline.sh LINUX_TIMELINE, with ZOVORE1_WEB_BUILD naming the web build folder
set -u
linux=$1
build=${ZOVORE1_WEB_BUILD:-}
if [ -z "$build" ] || [ ! -e "$build/zovore1_timeline.js" ]; then
    echo "set ZOVORE1_WEB_BUILD to a web build (scripts/test-web) to compare the timelines"
    exit 77
fi
expected=$("$linux" 900) || {
    echo "FAIL: the Linux timeline ended with status $?"
    exit 1
}
# The GL emulation, linked in but unused, announces itself on the standard error: shown only if
# the run fails.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
seen=$(timeout 90 node "$build/zovore1_timeline.js" 900 2>"$errors") || {
    echo "FAIL: the web timeline ended with status $?"
    cat "$errors"
    exit 1
}
if ! grep -q EXPLOSION <<<"$expected"; then
    echo "FAIL: the Linux timeline shows no explosion"
    exit 1
fi
if [ "$seen" != "$expected" ]; then
    echo "FAIL: the timelines differ"
    diff <(echo "$expected") <(echo "$seen") | head -20
    exit 1
fi
echo "identical: $(grep -c . <<<"$expected") lines, $(grep EXPLOSION <<<"$expected")"
