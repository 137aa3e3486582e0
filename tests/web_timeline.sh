#!/usr/bin/env bash
# The web build's physics, run under node, against the committed exact states: the same scene,
# clock, contact scan, explosion and pile must give the same bits as on Linux. The page runs the
# same WebAssembly.
#   web_timeline.sh, with ZOVORE1_WEB_BUILD naming the web build folder
set -u
build=${ZOVORE1_WEB_BUILD:-}
if [ -z "$build" ]; then
    echo "skipped: set ZOVORE1_WEB_BUILD to a web build (ctest --preset web) to compare the exact states"
    exit 77
fi
# A run that asked for the web build's states fails, not skips, when they cannot be made.
if [ ! -e "$build/zovore1_timeline.js" ]; then
    echo "FAIL: the web build $build has no zovore1_timeline.js"
    exit 1
fi
exec "$(dirname "$0")/same_physics.sh" node "$build/zovore1_timeline.js"
