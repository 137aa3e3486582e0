#!/usr/bin/env bash
# Makes the Debian package from the build with CPack and checks it without installing it: lintian,
# its dependencies, and the files it holds, unpacked, as check_installed.sh checks an install.
#   package_test.sh BUILD_DIR OPENS_WINDOW VERSION
# ZOVORE1_PACKAGE_BUILD, when set, names the build to package instead (ctest --preset package).
# With ZOVORE1_EMULATOR set (qemu-aarch64, qemu-arm), the packaged program is started under it.
set -euo pipefail
build=${ZOVORE1_PACKAGE_BUILD:-$1}
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
package=$(ls "$work"/zovore1_*.deb)

# lintian refuses no root, but says so on standard error.
lintian --fail-on error,warning --display-info "$package" 2>/dev/null ||
    fail "lintian: $(lintian --display-info "$package" 2>/dev/null)"

# Computed from the libraries the program links; no development package. A cross-built package
# links its own Bullet statically.
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
libraries=(libglut3 libc6 libstdc++6)
architecture=$(dpkg-deb -f "$package" Architecture)
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    ! grep -q libbullet <<<"$depends" || fail "the $architecture package depends on Debian's Bullet"
else
    libraries+=(libbullet3)
fi
for library in "${libraries[@]}"; do
    grep -q "$library" <<<"$depends" || fail "no dependency on $library"
done
! grep -q -- '-dev' <<<"$depends" || fail "depends on a development package"

# The project's version reaches the package, the AppStream release, the manual page and the
# changelog.
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "package version"
dpkg-deb -x "$package" "$work/root"
usr=$work/root/usr
grep -q "<release version=\"$version\"" "$usr"/share/metainfo/*.xml || fail "AppStream release"
manual=$(zcat "$usr/share/man/man6/zovore1.6.gz")
grep -q "^\.TH .*\"zovore1 $version\"" <<<"$manual" || fail "manual page version"
changelog=$(zcat "$usr/share/doc/zovore1/changelog.gz")
[[ $changelog == "zovore1 ($version) "* ]] || fail "changelog version"

"$(dirname "$0")/check_installed.sh" "$usr" "$2"
echo "package ok"
