# Third-party libraries for the cross builds, from Debian's verified source packages: sourced by
# scripts/windows, scripts/web and scripts/cross (and scripts/build on an arm64 machine), which
# each say how to build a package for their platform, and Bullet's own unit tests, which
# scripts/build and scripts/cross build.
#
#   platformFlags "PROCESSOR_FLAGS" CMAKE_ARGUMENT ...
#                                     sets crossFlags, the CMake arguments every library of the
#                                     platform is built with, and so the program's maths: the
#                                     given ones, Release, hardened as Debian builds its packages,
#                                     and the maths every build computes with
#   thirdParty PLATFORM PACKAGE ...   builds each PACKAGE with buildPACKAGE PREFIX SOURCE_DIR (a
#                                     function of the sourcing script, or buildBullet here),
#                                     its source patched (applyPatches), once per version and
#                                     recipe, into
#                                     ~/.cache/zovore1/PLATFORM/PACKAGE-VERSION-DIGEST (or under
#                                     ZOVORE1_CACHE), and sets prefixes to the folders, in order.
#                                     The sourcing script names its compiler's version in
#                                     compilerVersion. A build that records the paths of its
#                                     sources sets fixedBuildFolder: it is built there.
#   bulletUnitTests                   fetches Bullet's own unit tests (below) and sets
#                                     bulletTests to their folder.
#   applyPatches PACKAGE PLATFORM SOURCE_DIR
#                                     applies the project's changes to a package's source, each a
#                                     patch file with a DEP-3 header: patches/PACKAGE/*.patch, then
#                                     patches/PACKAGE/PLATFORM/*.patch, in the order of their names;
#                                     stops, naming the patch, at one that does not apply exactly.
#                                     To change a package's source, add a patch there.
#   quietly COMMAND ...               runs a third-party build step, showing its output only if
#                                     it fails.
#
# Sources come from Debian 12's source packages. Debian 13 has the same upstream versions (Bullet
# 3.24, freeglut 3.4.0), so one set of sources serves on either release, and the cross builds and
# their tests are the same whichever release makes them. They are fetched through a private source
# list and state folder, so the machine's apt configuration is left alone, and unpacked by
# dpkg-source only if their signed .dsc and checksums are good.

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Bullet computes as the program does on every platform (CMakeLists.txt says why): no fused
# multiply-adds, and every maths call left to the program's portable functions. The flags are the
# ones CMakeLists.txt gives the program, from the one file.
sameMath=$(<"$(dirname "${BASH_SOURCE[0]}")/../cmake/same-math.flags")
patchesFolder=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/patches
sourceCodename=bookworm

# Every temporary folder of the run, removed when it ends, whether a step failed or not.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fixedBuildFolder=
crossFlags=()

quietly() {
    local log
    log=$(mktemp "$scratch/log.XXXXXX")
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        return 1
    }
}

platformFlags() {
    local processor=${1:+$1 }
    shift
    crossFlags=("$@" -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_FLAGS=${processor}-fstack-protector-strong $sameMath"
        "-DCMAKE_CXX_FLAGS=${processor}-fstack-protector-strong $sameMath")
}

# The patches of a package for a platform, in the order they apply.
patchesOf() {
    local folder
    for folder in "$patchesFolder/$1" ${2:+"$patchesFolder/$1/$2"}; do
        [ -d "$folder" ] || continue
        find "$folder" -maxdepth 1 -name '*.patch' -type f | LC_ALL=C sort
    done
}

applyPatches() {
    local patch log
    log=$(mktemp "$scratch/patch.XXXXXX")
    while IFS= read -r patch; do
        patch --batch --forward --fuzz=0 -p1 -d "$3" <"$patch" >"$log" 2>&1 || {
            echo "applyPatches: ${patch#"$patchesFolder/"} does not apply cleanly" \
                "to $1's source:" >&2
            cat "$log" >&2
            return 1
        }
    done < <(patchesOf "$1" "$2")
}

# Bullet 3.24 and freeglut 3.4 ask for CMake 3.3 and 3.0, whose compatibility CMake 4 has removed:
# told so, CMake 4 configures them with the policies of 3.5; older CMakes ignore it.
olderCMakeProject=-DCMAKE_POLICY_VERSION_MINIMUM=3.5

privateApt=()
# A private apt that knows only the sources of $sourceCodename; the keyring checks them. Runs side
# by side share its lists: one brings them up to date while it holds the lists' lock alone, and
# every other use of them holds it shared, so none reads a source list or package list half
# written. The source list is written beside the old one and renamed over it.
privateAptReady() {
    [ ${#privateApt[@]} -eq 0 ] || return 0
    local private=$cacheRoot/sources/apt
    local options=(-qq -o "Dir::Etc::SourceList=$private/sources.list"
        -o "Dir::Etc::SourceParts=$private/sources.list.d" -o "Dir::State::Lists=$private/lists"
        -o "Dir::Cache=$private/cache" -o APT::Sandbox::User=root)
    mkdir -p "$private/lists/partial" "$private/cache/archives/partial" "$private/sources.list.d"
    lockCache sources
    scripts/debian-sources deb-src "$sourceCodename" \
        "[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" >"$private/sources.list.new"
    mv "$private/sources.list.new" "$private/sources.list"
    apt-get "${options[@]}" update
    unlockCache
    privateApt=(flock --shared "$cacheRoot/locks/sources.lock" apt-get "${options[@]}")
}

# The version apt would fetch of a source package.
sourceVersionOf() {
    "${privateApt[@]}" source --print-uris "$1" | awk -v dsc="^'?$1_" '
        $2 ~ /\.dsc$/ { v = $2; sub(dsc, "", v); sub(/\.dsc$/, "", v); print v; exit }'
}

# Fetches a source package into a folder and unpacks it there, as PACKAGE/src, only if its
# signature and checksums are good. Prints the source folder.
unpackSource() {
    local work=$1/$2
    mkdir "$work"
    (cd "$work" && "${privateApt[@]}" source --download-only "$2=$3" >/dev/null &&
        dpkg-source --require-valid-signature -x "$2_$3.dsc" src >/dev/null) || return 1
    echo "$work/src"
}

# The digest of everything that makes a package's build what it is: a changed recipe, patch,
# flags, toolchain file or compiler is a different build, in a folder of its own, so libraries
# built by an older compiler are never linked by a newer one. Paths in this checkout or the cache
# are not part of it, so any clone at any path shares the libraries.
recipeDigest() {
    local flag relative patch
    {
        declare -f "build${1^}" buildBulletWith
        while IFS= read -r patch; do
            echo "${patch#"$patchesFolder/"}"
            cat "$patch"
        done < <(patchesOf "$1" "$2")
        for flag in "${crossFlags[@]}"; do
            relative=${flag//"$PWD/"/}
            echo "${relative//"$cacheRoot/"/}"
            # The toolchain file is read by the build: what it says is part of the recipe.
            case $flag in -DCMAKE_TOOLCHAIN_FILE=*) cat "${flag#*=}" ;; esac
        done
        echo "$sameMath $olderCMakeProject"
        echo "$fixedBuildFolder"
        echo "${compilerVersion:?the script names its compiler}"
    } | sha256sum | cut -c1-8
}

# Builds PLATFORM's PACKAGE at VERSION into the cache unless it is there, and sets prefix to its
# folder. One run at a time builds a platform's libraries; a run that finds the lock held waits,
# then takes what the other built.
cachedLibrary() {
    local platform=$1 package=$2 version=$3 work source start
    prefix=$cacheRoot/$platform/$package-$version-$(recipeDigest "$package" "$platform")
    if [ -e "$prefix/.built" ]; then
        cacheNote "$platform/$package" filled
        return 0
    fi
    lockCache "$platform"
    if [ -e "$prefix/.built" ]; then
        unlockCache
        cacheNote "$platform/$package" filled
        return 0
    fi
    echo "Building $package $version for $platform"
    start=$SECONDS
    rm -rf "$prefix"
    if [ -n "$fixedBuildFolder" ]; then
        # What a killed run left there is reclaimed: this run holds the platform's lock.
        rm -rf "$fixedBuildFolder"
        mkdir "$fixedBuildFolder"
        work=$fixedBuildFolder
    else
        work=$(mktemp -d "$scratch/build.XXXXXX")
    fi
    source=$(unpackSource "$work" "$package" "$version")
    applyPatches "$package" "$platform" "$source"
    mkdir -p "$prefix/licence"
    cp "$source/debian/copyright" "$prefix/licence/$package.txt"
    "build${package^}" "$prefix" "$source"
    touch "$prefix/.built"
    rm -rf "$work"
    unlockCache
    echo "  $((SECONDS - start)) s"
    cacheNote "$platform/$package" made
}

thirdParty() {
    local platform=$1 package version
    shift
    privateAptReady
    prefixes=()
    for package in "$@"; do
        version=$(sourceVersionOf "$package")
        [ -n "$version" ] || {
            echo "no source package $package in $sourceCodename" >&2
            return 1
        }
        cachedLibrary "$platform" "$package" "$version"
        prefixes+=("$prefix")
    done
}

# Bullet's own unit tests that need no window and no more of Bullet than the program links: its
# collision tests and its character controller's, from the same verified source package, fetched
# once into the cache (whose .made names the version), so that a build that has them needs no
# network. Sets bulletTests to their folder, laid out as Bullet's test/ is.
bulletUnitTests() {
    local version work source
    bulletTests=$cacheRoot/sources/bullet-tests
    if [ -s "$bulletTests/.made" ]; then
        cacheNote sources/bullet-tests filled
        return 0
    fi
    privateAptReady
    lockCache bullet-tests
    if [ -s "$bulletTests/.made" ]; then
        unlockCache
        cacheNote sources/bullet-tests filled
        return 0
    fi
    version=$(sourceVersionOf bullet)
    [ -n "$version" ] || {
        echo "no source package bullet in $sourceCodename" >&2
        return 1
    }
    work=$(mktemp -d "$scratch/tests.XXXXXX")
    source=$(unpackSource "$work" bullet "$version")
    rm -rf "$bulletTests"
    mkdir -p "$bulletTests"
    cp -r "$source/test/collision" "$source/test/BulletDynamics" "$source/LICENSE.txt" \
        "$bulletTests/"
    echo "$version" >"$bulletTests/.made"
    rm -rf "$work"
    unlockCache
    cacheNote sources/bullet-tests made
}

# Bullet's collision, dynamics and linear-math libraries, single precision, static, configured by
# the given command (cmake with a toolchain, or emcmake cmake) and flags. Its install step wants
# every library built, so the headers and the three archives are copied by hand. Each library is
# compiled a few dozen of its sources at a time (CMake's unity build): a third less work, and the
# same code, since every source is still compiled with the same flags, none contracts a * b + c,
# and each operation rounds to float.
buildBulletWith() {
    local prefix=$1 source=$2
    shift 2
    # Debian's change to Bullet's CMake trips over FindOpenGL when cross-building; no GL is needed.
    quietly "$@" -S "$source" -B "$source/../build" "$olderCMakeProject" -DBUILD_SHARED_LIBS=OFF \
        -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=25
    quietly cmake --build "$source/../build" -j"$(nproc)" \
        --target LinearMath BulletCollision BulletDynamics
    mkdir -p "$prefix/include/bullet" "$prefix/lib"
    (cd "$source/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' \
        -exec cp --parents {} "$prefix/include/bullet/" \; &&
        cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/")
    find "$source/../build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
}

# Bullet for a platform whose CMake arguments are crossFlags (platformFlags).
buildBullet() {
    buildBulletWith "$1" "$2" cmake "${crossFlags[@]}"
}
