#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the layout: the program in bin/, and a desktop
# entry whose command starts it.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$prefix"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/zovore1" || { echo "no executable bin/zovore1"; exit 1; }
entry=$prefix/share/applications/zovore1.desktop
test -f "$entry" || { echo "no desktop entry"; exit 1; }
grep -qx '\[Desktop Entry\]' "$entry" && grep -qx 'Type=Application' "$entry" ||
    { echo "not an application entry:"; cat "$entry"; exit 1; }
command=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
[ "$command" = "$prefix/bin/zovore1" ] || { echo "Exec names '$command'"; exit 1; }
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi

# The entry's command starts the demo: it is still running after two seconds on a display.
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp 2>/dev/null)
server=$!
read -r display <&3
DISPLAY=:$display ASAN_OPTIONS=detect_leaks=0 "$command" &
program=$!
sleep 2
if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" || true
    echo "the installed program did not keep running"
    exit 1
fi
kill "$program"
echo "installed layout ok"
