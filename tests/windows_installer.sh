#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine: over an earlier version with a file this
# one no longer ships, a silent install removes that version first and puts the program under
# Program Files, with a Start menu entry and an entry among the installed apps; the installed
# program opens its window and draws the scene at rest like the reference; a silent uninstall
# leaves nothing of what either install made.
#   windows_installer.sh VERSION WINE_WINDOW_TESTS, with ZOVORE1_WINDOWS_BUILD naming the Windows
#   build folder and WINEPREFIX a prepared Wine prefix (scripts/test-windows)
set -euo pipefail
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)"
    exit 77
fi
version=$1
windowTests=$2
fail() {
    echo "FAIL: $*"
    exit 1
}
older=$(mktemp -d)
# However the test ends, no Wine process outlives it.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$older"' EXIT

installer=$build/zovore1-$version-win64-setup.exe
folder=$WINEPREFIX/drive_c/Program\ Files/ZovoRE1
entry=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/ZovoRE1.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZovoRE1'
# Every file of the prefix's drive but Windows' own and the temporary ones.
files() {
    (cd "$WINEPREFIX/drive_c" && find . \( -path ./windows -o -name Temp \) -prune -o -print |
        sort)
}
# A value of the uninstall key, as Windows' own reg.exe reads it.
value() {
    wine reg query "$key" /v "$1" 2>/dev/null | sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | tr -d '\r'
}
# Waits up to a minute for a condition.
eventually() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}
gone() { [ ! -e "$folder" ] && [ ! -e "$entry" ]; }

before=$(files)

# The earlier version: this one's files and one more, retired.txt, as version 0.9.0, made with
# the same installer script and the lists of files scripts/windows wrote.
echo "a file only the earlier version ships" >"$older/retired.txt"
{
    cat "$build/installer-files.nsh"
    echo 'SetOutPath "$INSTDIR"'
    echo "File \"$older/retired.txt\""
} >"$older/files.nsh"
{
    echo 'Delete "$INSTDIR\retired.txt"'
    cat "$build/uninstaller-files.nsh"
} >"$older/unfiles.nsh"
project=$(cd "$(dirname "$0")/.." && pwd)
makensis -V1 -DVERSION=0.9.0 -DFILES="$older/files.nsh" -DUNFILES="$older/unfiles.nsh" \
    -DICON="$project/data/windows/zovore1.ico" -DOUTFILE="$older/setup.exe" \
    "$project/data/windows/installer.nsi" || fail "the earlier version's installer was not made"
wine "$older/setup.exe" /S || fail "the earlier version's silent install failed"
[ -f "$folder/retired.txt" ] && [ "$(value DisplayVersion)" = 0.9.0 ] ||
    fail "the earlier version is not installed"
timeout 60 wineserver --wait || fail "the earlier install's Wine processes never ended"

wine "$installer" /S || fail "the silent install failed"
[ ! -e "$folder/retired.txt" ] || fail "the earlier version's retired.txt is left behind"
for file in zovore1.exe uninstall.exe LICENSE.txt README.txt licences/bullet.txt; do
    [ -f "$folder/$file" ] || fail "no $file installed"
done
[ -f "$entry" ] || fail "no Start menu entry"
[ "$(value DisplayName)" = ZovoRE1 ] || fail "the installed apps show no ZovoRE1"
[ "$(value DisplayVersion)" = "$version" ] || fail "the installed apps show no version $version"
[ "$(value Publisher)" = "The ZovoRE1 developers" ] || fail "no publisher"
[ "$(value DisplayIcon)" = 'C:\Program Files\ZovoRE1\zovore1.exe,0' ] || fail "no icon"
[ "$(value UninstallString)" = '"C:\Program Files\ZovoRE1\uninstall.exe"' ] ||
    fail "no uninstaller"
size=$(value EstimatedSize)
[ $((size)) -ge 1000 ] || fail "an estimated size of $size KiB"
echo "installed: $(cd "$folder" && find . -type f | wc -l) files, $((size)) KiB"

# The installed program, run as the Windows build's window tests run it, once the install's Wine
# processes, which have no display, have ended.
timeout 60 wineserver --wait || fail "the install's Wine processes never ended"
ZOVORE1_WINDOWS_BUILD=$folder "$windowTests" \
    --gtest_filter=WindowTest.TheSceneAtRestMatchesItsReferenceFrame ||
    fail "the installed program did not draw the scene at rest"

# The uninstaller copies itself elsewhere and runs from there, so the command returns at once.
wine "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
eventually gone || fail "the program or its Start menu entry is still there"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall key is still there"; fi
after=$(files)
[ "$before" = "$after" ] || fail "files left behind: $(diff <(echo "$before") <(echo "$after"))"
echo "installer ok"
