#!/usr/bin/env bash
# With no display, recording the demo writes an animated GIF of at least 20 frames and prints its
# path.
#   record_test.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printed=$(env -u DISPLAY ZOVORE1_BUILD="$1" "$root/scripts/record" "$out/demo.gif" 3)
[ "$printed" = "$out/demo.gif" ] || { echo "printed '$printed'"; exit 1; }
frames=$(identify "$out/demo.gif" | grep -c ' GIF ')
echo "$frames frames, $(stat -c %s "$out/demo.gif") bytes"
[ "$frames" -ge 20 ]
