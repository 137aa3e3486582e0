#!/usr/bin/env bash
# The presets as the scripts read them: scripts/preset-value gives every cross build's compilers,
# libraries' folder, processor, emulator and flags as CMake itself resolves the preset (what it
# inherits included); and CMake accepts the whole file.
#   presets_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
fail() { echo "FAIL: $*"; failed=1; }
failed=0
# CMake 4 shows no preset's variables with -N; CMake 3 prints them as   NAME="value".
if [ -z "$(cmake --preset native -N 2>/dev/null)" ]; then
    echo "skipped: this CMake does not show a preset's variables"
    exit 77
fi
architectures=$(cmake --list-presets 2>/dev/null |
    sed -n 's/^ *"\([a-z0-9]*\)" *- .*cross-built.*/\1/p')
[ "$(wc -w <<<"$architectures")" -eq 7 ] || fail "not seven architectures: $architectures"
for arch in $architectures; do
    resolved=$(cmake --preset "$arch" -N 2>/dev/null)
    for variable in ZOVORE1_CROSS_TRIPLET ZOVORE1_CROSS_MULTIARCH ZOVORE1_CROSS_PROCESSOR \
        ZOVORE1_CROSS_EMULATOR CMAKE_CXX_FLAGS; do
        cmake=$(sed -n "s/^  $variable=\"\(.*\)\"$/\1/p" <<<"$resolved")
        ours=$(scripts/preset-value "$arch" "$variable") || fail "$arch: no $variable"
        [ "$ours" = "$cmake" ] || fail "$arch's $variable: '$ours', CMake says '$cmake'"
    done
done
scripts/preset-value arm64 NO_SUCH_VARIABLE >/dev/null 2>&1 &&
    fail "a variable no preset sets was found"
scripts/preset-value no-such-preset CMAKE_CXX_FLAGS >/dev/null 2>&1 &&
    fail "a preset that is not there was read"
# CMake reads the whole file, and refuses it if a build or test preset names no configure preset.
cmake --list-presets=all >/dev/null || fail "CMake refuses CMakePresets.json"
[ "$failed" -eq 0 ] && echo "every cross build's values as CMake resolves them"
exit "$failed"
