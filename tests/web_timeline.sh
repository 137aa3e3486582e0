#!/usr/bin/env bash
# The web build's physics, run under node, against the committed exact states: the same scene,
# clock, contact scan, explosion and pile must give the same bits as on Linux. The page runs the
# same WebAssembly.
#   web_timeline.sh, with ZOVORE1_WEB_BUILD naming the web build folder
set -u
build=${ZOVORE1_WEB_BUILD:-}
if [ -z "$build" ] || [ ! -e "$build/zovore1_timeline.js" ]; then
    echo "set ZOVORE1_WEB_BUILD to a web build (scripts/test-web) to compare the exact states"
    exit 77
fi
exec "$(dirname "$0")/same_physics.sh" node "$build/zovore1_timeline.js"
