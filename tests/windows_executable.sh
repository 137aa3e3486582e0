#!/usr/bin/env bash
# The Windows executable as Windows users expect it: a GUI program with no console, needing only
# DLLs that come with Windows, with ASLR, DEP and the stack protector, its icon and its version.
#   windows_executable.sh VERSION, with ZOVORE1_WINDOWS_BUILD naming the Windows build folder
set -euo pipefail
build=${ZOVORE1_WINDOWS_BUILD:-}
if [ -z "$build" ]; then
    echo "skipped: set ZOVORE1_WINDOWS_BUILD (ctest --preset windows)"
    exit 77
fi
exe=$build/zovore1.exe
version=$1
fail() { echo "FAIL: $*"; exit 1; }

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q "^Subsystem.*(Windows GUI)" <<<"$headers" || fail "not a windowed (GUI) program"
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$headers" || fail "no $flag"
done

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:lower:]' '[:upper:]' | sort)
echo "Imports:" $dlls
for dll in $dlls; do
    case $dll in
        ADVAPI32.DLL | GDI32.DLL | GLU32.DLL | KERNEL32.DLL | MSVCRT.DLL | OPENGL32.DLL | \
            USER32.DLL | WINMM.DLL) ;;
        *) fail "needs $dll, which does not come with Windows" ;;
    esac
done

symbols=$(x86_64-w64-mingw32-nm "$exe")
grep -qw __stack_chk_fail <<<"$symbols" || fail "no stack protector"

# No object the program is linked from calls MinGW's sincosf, which rounds its own way: g++ merges
# a float's sine and cosine into one call of it, which -fno-builtin-sinf does not stop. (The
# executable holds it all the same: MinGW's sincos, which freeglut calls, comes with it.) The
# objects are the program's own and the libraries' built for it, named in the build's cache.
libraries=$(sed -n 's/^ZOVORE1_LIBRARIES:[A-Z]*=//p' "$build/CMakeCache.txt" | tr ';' '\n')
mapfile -t objects < <(find "$build/CMakeFiles/zovore1.dir" -name '*.obj'
                       echo "$build/libzovore1_core.a"
                       while read -r folder; do find "$folder" -name '*.a'; done <<<"$libraries")
[ "${#objects[@]}" -gt 5 ] || fail "the objects the program is linked from are not all there"
callers=$(x86_64-w64-mingw32-nm -A -u "${objects[@]}" 2>/dev/null | grep -w sincosf || true)
[ -z "$callers" ] || fail "calls MinGW's sincosf:"$'\n'"$callers"

# The icon and the version information are resources: the types in the top table of the resource
# directory are 0xe (an icon group) and 0x10 (version information). Their strings are UTF-16.
types=$(sed -En 's/^[0-9a-f]+   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p' <<<"$headers")
grep -qx e <<<"$types" || fail "no icon"
grep -qx 10 <<<"$types" || fail "no version information"
texts=$(strings -e l "$exe")
grep -qx "$version" <<<"$texts" || fail "no version $version in the version information"
grep -qx "ZovoRE1 physics demo" <<<"$texts" || fail "no description"
echo "executable ok"
