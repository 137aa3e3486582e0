#!/usr/bin/env bash
# The Windows build's physics, run under Wine, against the committed exact states: the same scene,
# clock, contact scan, explosion and pile must give the same bits as on Linux.
#   windows_timeline.sh, with ZOVORE1_WINDOWS_BUILD naming the Windows build folder and WINEPREFIX
#   a prepared Wine prefix
set -u
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (ctest --preset windows)"
    exit 77
fi
if [ ! -e "$build/zovore1_timeline.exe" ]; then
    echo "FAIL: the Windows build $build has no zovore1_timeline.exe"
    exit 1
fi
# One Wine server for every run of the timeline, kept until the end: a server left to end on its
# own, between two runs, can drop the next run's connection as it goes ("recvmsg: Connection reset
# by peer"). Wine's server and helpers outlive the program unless told.
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver --persistent
"$(dirname "$0")/same_physics.sh" env WINEDEBUG=-all wine "$build/zovore1_timeline.exe"
