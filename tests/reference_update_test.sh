#!/usr/bin/env bash
# The reference pictures are written only by the machine's own build: asked to write them, the
# window suites of the Windows build under Wine and of a cross-built one under qemu fail at once,
# before any program starts, and leave the references alone. A picture drawn by the build under
# test would make that build's comparison with it true by construction.
#   reference_update_test.sh DATA_FOLDER SUITE...   the suites' test executables
set -u
data=$1
shift
before=$(cd "$data" && sha256sum -- *.ppm)
failed=0
for suite in "$@"; do
    output=$(env -u ZOVORE1_WINDOWS_BUILD -u ZOVORE1_CROSS_BUILD ZOVORE1_UPDATE_REFERENCE=1 timeout 60 \
        "$suite" --gtest_filter='*SceneAtRest*' 2>&1)
    status=$?
    if [ "$status" -eq 0 ] || ! grep -q "only the machine's own build writes" <<<"$output"; then
        echo "FAIL: $(basename "$suite") did not refuse to write the references (status $status):"
        echo "$output"
        failed=1
    fi
done
[ "$(cd "$data" && sha256sum -- *.ppm)" = "$before" ] || {
    echo "FAIL: a reference picture changed"
    failed=1
}
[ "$failed" -ne 0 ] || echo "passed: $# suites refused"
exit "$failed"
