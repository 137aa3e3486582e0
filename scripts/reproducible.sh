# What every script that makes something we ship sources first (scripts/package, scripts/windows,
# scripts/cross, scripts/web), so that anyone who builds the same commit gets the same bytes,
# whatever the clone's path, the time of the build, the user's umask, locale or time zone
# (scripts/test-reproducible shows it):
# - every time written into an artefact is the last commit's, SOURCE_DATE_EPOCH, which CPack, the
#   MinGW linker and the scripts' own steps take; a caller's own SOURCE_DATE_EPOCH is kept, as
#   Debian's tools keep it;
# - files and folders made along the way are rw-r--r-- and rwxr-xr-x, whatever the umask;
# - sorting and every date the tools print follow the C locale and UTC.

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
        echo "$0: not in a git clone: set SOURCE_DATE_EPOCH to the time the artefacts should carry" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH
umask 022
export LC_ALL=C.UTF-8 TZ=UTC

# The version the artefacts carry, as the build folder's CMake cache has it from CMakeLists.txt.
projectVersion() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
