#!/usr/bin/env bash
# The Windows build's physics, run under Wine, against the committed exact states: the same scene,
# clock, contact scan, explosion and pile must give the same bits as on Linux.
#   windows_timeline.sh, with ZOVORE1_WINDOWS_BUILD naming the Windows build folder and WINEPREFIX
#   a prepared Wine prefix
set -u
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)"
    exit 77
fi
# Wine's server and helpers outlive the program unless told.
trap 'wineserver -k 2>/dev/null || true' EXIT
"$(dirname "$0")/same_physics.sh" env WINEDEBUG=-all wine "$build/zovore1_timeline.exe"
