#!/usr/bin/env bash
# The Windows build's headless timeline, run under Wine, against the Linux build's: the same
# scene, clock, contact scan and explosion must give the same text, byte for byte.
#   windows_timeline.sh LINUX_TIMELINE, with ZOVORE1_WINDOWS_BUILD naming the Windows build folder
#   and WINEPREFIX a prepared Wine prefix
set -euo pipefail
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)"
    exit 77
fi
# Wine's server and helpers outlive the program unless told.
trap 'wineserver -k 2>/dev/null || true' EXIT
linux=$("$1")
windows=$(WINEDEBUG=-all timeout 90 wine "$build/zovore1_timeline.exe" 2>/dev/null | tr -d '\r')
if [ "$linux" != "$windows" ]; then
    diff <(echo "$linux") <(echo "$windows") | head -20
    echo "FAIL: the timelines differ"
    exit 1
fi
grep EXPLOSION -A1 <<<"$windows"
echo "timeline ok: $(wc -l <<<"$windows") lines alike"
