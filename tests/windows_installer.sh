#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine: over an earlier version with a file this
# one no longer ships, a silent install removes that version first and puts the program under
# Program Files, with a Start menu entry and an entry among the installed apps; the installed
# program opens its window and draws the scene at rest like the reference; a silent uninstall
# leaves nothing of what either install made. An earlier version whose uninstaller fails stops
# the install, and is left as it was; over an earlier version installed outside Program Files,
# where any user may have put another program in its uninstaller's place, nothing of it is run.
#   windows_installer.sh VERSION WINE_WINDOW_TESTS, with ZOVORE1_WINDOWS_BUILD naming the Windows
#   build folder and WINEPREFIX a prepared Wine prefix (ctest --preset windows)
set -euo pipefail
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD and WINEPREFIX (ctest --preset windows)"
    exit 77
fi
version=$1
windowTests=$2
fail() {
    echo "FAIL: $*"
    exit 1
}
older=$(mktemp -d)
# However the test ends, no Wine process outlives it, and its server has ended before the next
# test's starts.
cleanup() {
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver --wait 2>/dev/null || true
    rm -rf "$older"
}
trap cleanup EXIT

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

# Programs that take an earlier version's uninstaller's place: one that fails, and one that leaves
# a mark that it ran.
standIn() {
    {
        echo 'Unicode true'
        echo 'Target amd64-unicode'
        echo "OutFile \"$older/$1.exe\""
        echo 'SilentInstall silent'
        echo 'RequestExecutionLevel user'
        echo 'Section'
        echo "$2"
        echo 'SectionEnd'
    } >"$older/$1.nsi"
    makensis -V1 "$older/$1.nsi" || fail "the stand-in $1 was not made"
}
standIn failing 'SetErrorLevel 3'
standIn marking 'FileOpen $0 "C:\ran-the-old-uninstaller.txt" w
FileClose $0'
mark=$WINEPREFIX/drive_c/ran-the-old-uninstaller.txt

# The earlier version's uninstaller fails: the install stops, and the earlier version stays.
cp "$folder/uninstall.exe" "$older/uninstall.exe"
cp "$older/failing.exe" "$folder/uninstall.exe"
if wine "$installer" /S; then fail "the install went on over an uninstaller that failed"; fi
timeout 60 wineserver --wait || fail "the stopped install's Wine processes never ended"
[ -f "$folder/retired.txt" ] && [ -f "$folder/uninstall.exe" ] &&
    [ "$(value DisplayVersion)" = 0.9.0 ] ||
    fail "the stopped install did not leave the earlier version as it was"
cp "$older/uninstall.exe" "$folder/uninstall.exe"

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

# Over an earlier version in C:\ZovoRE1, whose uninstaller another program has replaced: the install
# runs nothing of it, and replaces its files and the uninstaller where they are.
elsewhere=$WINEPREFIX/drive_c/ZovoRE1
wine "$older/setup.exe" /S '/D=C:\ZovoRE1' || fail "the earlier version's install elsewhere failed"
timeout 60 wineserver --wait || fail "the earlier install's Wine processes never ended"
[ -f "$elsewhere/retired.txt" ] || fail "the earlier version is not installed in C:\ZovoRE1"
cp "$older/marking.exe" "$elsewhere/uninstall.exe"
wine "$installer" /S || fail "the silent install over C:\ZovoRE1 failed"
timeout 60 wineserver --wait || fail "the install's Wine processes never ended"
[ ! -e "$mark" ] || fail "the install ran the program in the earlier version's uninstaller's place"
[ "$(value DisplayVersion)" = "$version" ] && [ -f "$elsewhere/zovore1.exe" ] &&
    ! cmp -s "$elsewhere/uninstall.exe" "$older/marking.exe" ||
    fail "the install over C:\ZovoRE1 did not put this version there"
wine "$elsewhere/uninstall.exe" /S || fail "the silent uninstall from C:\ZovoRE1 failed"
gone() { [ ! -e "$elsewhere/zovore1.exe" ] && [ ! -e "$entry" ]; }
eventually gone || fail "the program in C:\ZovoRE1 or its Start menu entry is still there"
# The file only the earlier version shipped stays: nothing of that version could be trusted to
# name it.
[ -f "$elsewhere/retired.txt" ] || fail "retired.txt went, and only the earlier version knew it"
rm "$elsewhere/retired.txt"
rmdir "$elsewhere"
[ "$before" = "$(files)" ] || fail "files left behind: $(diff <(echo "$before") <(files))"
echo "installer ok"
