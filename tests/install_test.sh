#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the layout: the program in bin/, and a desktop
# entry whose command starts it.
#   install_test.sh BUILD_DIR OPENS_WINDOW
set -euo pipefail
build=$1
opens_window=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/zovore1" || { echo "no executable bin/zovore1"; exit 1; }
entry=$prefix/share/applications/zovore1.desktop
test -f "$entry" || { echo "no desktop entry"; exit 1; }
grep -qx '\[Desktop Entry\]' "$entry" && grep -qx 'Type=Application' "$entry" ||
    { echo "not an application entry:"; cat "$entry"; exit 1; }
command=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
[ "$command" = "$prefix/bin/zovore1" ] || { echo "Exec names '$command'"; exit 1; }
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi

# The entry's command starts the demo and it draws.
"$opens_window" ASAN_OPTIONS=detect_leaks=0 "$command"
echo "installed layout ok"
