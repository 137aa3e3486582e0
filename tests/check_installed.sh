#!/usr/bin/env bash
# Checks an installed tree: exactly the files of installed-files.txt under PREFIX, a valid desktop
# entry, AppStream data and manual page, and a desktop entry whose command opens the demo's window.
#   check_installed.sh PREFIX OPENS_WINDOW
# With ZOVORE1_EMULATOR set (qemu-aarch64, qemu-arm), the installed program is started under it.
set -euo pipefail
prefix=$1
opens_window=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

listed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort "$here/installed-files.txt")
[ "$listed" = "$expected" ] ||
    fail "installed files differ from the list:"$'\n'"$(diff <(echo "$expected") <(echo "$listed"))"

id=org.zovore1.zovore1
entry=$prefix/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop entry"
grep -qx "Icon=$id" "$entry" || fail "the desktop entry names no icon $id"
# Pedantic: every remark is shown; any warning or error fails.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
    fail "AppStream data: $(appstreamcli validate --no-net --pedantic "$metainfo")"
for size in 16 24 32 48 64 128 256; do
    identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" |
        grep -qx "${size}x$size" || fail "the ${size}px icon is not ${size}x$size"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man6/zovore1.6.gz" \
    2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"

# The entry's command, found on PATH as a menu would, opens the window and draws.
command=$(sed -n 's/^Exec=//p' "$entry")
[ "$command" = zovore1 ] || fail "Exec=$command"
if [ -n "${ZOVORE1_EMULATOR:-}" ]; then
    "$opens_window" "$ZOVORE1_EMULATOR" "$(PATH="$prefix/bin" command -v "$command")"
else
    PATH="$prefix/bin:$PATH" "$opens_window" ASAN_OPTIONS=detect_leaks=0 "$command"
fi
