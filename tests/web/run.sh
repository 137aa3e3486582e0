#!/usr/bin/env bash
# Runs one file of the web tests with node's test runner against the web build in
# ZOVORE1_WEB_BUILD; skipped (status 77) without one. The run has a process namespace of its own,
# so however it ends, no browser, server or node process outlives it.
#   run.sh TEST_FILE
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${ZOVORE1_WEB_BUILD:-}" ]; then
    echo "set ZOVORE1_WEB_BUILD (ctest --preset web) to run the web tests"
    exit 77
fi
[ -d node_modules/playwright-core ] && [ -d node_modules/puppeteer-core ] || {
    echo "run.sh: no browser drivers here; scripts/test-web installs them" >&2
    exit 1
}
namespace=(unshare --pid --fork --kill-child)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --pid --fork --kill-child)
exec "${namespace[@]}" node --test "$1"
