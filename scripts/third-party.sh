# Third-party libraries for the cross builds, from Debian's verified source packages: sourced by
# scripts/windows, scripts/web and scripts/cross (and scripts/build on an arm64 machine), which
# each say how to build a package for their platform.
#
#   thirdParty PLATFORM PACKAGE ...   builds each PACKAGE with buildPACKAGE PREFIX SOURCE_DIR (a
#                                     function of the sourcing script) once per version, recipe,
#                                     flags (crossFlags, if set) and compiler, into
#                                     ~/.cache/zovore1/PLATFORM/PACKAGE-VERSION-DIGEST (or under
#                                     ZOVORE1_CACHE), and sets prefixes to the folders, in order.
#                                     The sourcing script names its compiler's version in
#                                     compilerVersion.
#   quietly COMMAND ...               runs a third-party build step, showing its output only if
#                                     it fails.
#
# Sources come from Debian 12's source packages. Debian 13 has the same upstream versions (Bullet
# 3.24, freeglut 3.4.0), so one set of sources serves on either release, and the cross builds and
# their tests are the same whichever release makes them. They are fetched through a private source
# list and state folder, so the machine's apt configuration is left alone, and unpacked by
# dpkg-source only if their signed .dsc and checksums are good.

cacheRoot=${ZOVORE1_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zovore1}

# Bullet computes as the program does on every platform (CMakeLists.txt says why): no fused
# multiply-adds, and every maths call left to the program's portable functions. The flags are the
# ones CMakeLists.txt gives the program, from the one file.
sameMath=$(<"$(dirname "${BASH_SOURCE[0]}")/../cmake/same-math.flags")
sourceCodename=bookworm

# Every temporary folder of the run, removed when it ends, whether a step failed or not.
scratch=$(mktemp -d)
# Packages are unpacked and built in a fixed folder for each platform, not in a new one each time:
# the web build's libraries are LLVM bitcode, which records the path of every source file compiled
# into it, and the libraries must be the same bytes whoever builds them, wherever their clone and
# cache are. One run at a time has a platform's folder, and removes it when it ends.
buildRoot=
trap 'rm -rf "$scratch" ${buildRoot:+"$buildRoot"}' EXIT

quietly() {
    local log
    log=$(mktemp "$scratch/log.XXXXXX")
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        return 1
    }
}

privateApt=()
# A private apt that knows only the sources of $sourceCodename; the keyring checks them.
privateAptReady() {
    [ ${#privateApt[@]} -eq 0 ] || return 0
    local private=$cacheRoot/sources/apt
    mkdir -p "$private/lists/partial" "$private/cache/archives/partial" "$private/sources.list.d"
    scripts/debian-sources deb-src "$sourceCodename" \
        "[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" >"$private/sources.list"
    privateApt=(apt-get -qq -o "Dir::Etc::SourceList=$private/sources.list"
        -o "Dir::Etc::SourceParts=$private/sources.list.d" -o "Dir::State::Lists=$private/lists"
        -o "Dir::Cache=$private/cache" -o APT::Sandbox::User=root)
    "${privateApt[@]}" update
}

# The version apt would fetch of a source package.
sourceVersionOf() {
    "${privateApt[@]}" source --print-uris "$1" | awk -v dsc="^'?$1_" '
        $2 ~ /\.dsc$/ { v = $2; sub(dsc, "", v); sub(/\.dsc$/, "", v); print v; exit }'
}

claimBuildRoot() {
    local folder=$1
    [ "$buildRoot" != "$folder" ] || return 0
    mkdir "$folder" 2>/dev/null || {
        echo "$folder is in use by another build of the libraries, or was left by one that" \
            "was killed: wait for it to end, or remove the folder" >&2
        return 1
    }
    buildRoot=$folder
}

# Fetches a source package into the build folder and unpacks it there, as PACKAGE/src, only if its
# signature and checksums are good. Prints the folder.
unpackSource() {
    local work=$buildRoot/$1
    mkdir "$work"
    (cd "$work" && "${privateApt[@]}" source --download-only "$1=$2" >/dev/null &&
        dpkg-source --require-valid-signature -x "$1_$2.dsc" src >/dev/null) || return 1
    echo "$work/src"
}

thirdParty() {
    local platform=$1 package version recipe prefix source start
    local platformRoot=/tmp/zovore1-libraries-$platform
    shift
    privateAptReady
    prefixes=()
    for package in "$@"; do
        version=$(sourceVersionOf "$package")
        [ -n "$version" ] || {
            echo "no source package $package in $sourceCodename" >&2
            return 1
        }
        # A changed recipe, flags or compiler is a different build: the digest of them is part of
        # the folder's name, so libraries built by an older compiler are never linked by a newer
        # one.
        recipe=$({
            declare -f "build${package^}" buildBulletWith
            # The flags name the toolchain file by its path in this checkout, and may name a
            # folder in the cache; neither path is part of the recipe.
            declare -p crossFlags 2>/dev/null | sed -e "s|$PWD/||g" -e "s|$cacheRoot/||g" || true
            echo "$sameMath"
            echo "$platformRoot"
            echo "${compilerVersion:?the script names its compiler}"
        } | sha256sum | cut -c1-8)
        prefix=$cacheRoot/$platform/$package-$version-$recipe
        if [ ! -e "$prefix/.built" ]; then
            echo "Building $package $version for $platform"
            rm -rf "$prefix"
            start=$SECONDS
            claimBuildRoot "$platformRoot"
            source=$(unpackSource "$package" "$version")
            mkdir -p "$prefix/licence"
            cp "$source/debian/copyright" "$prefix/licence/$package.txt"
            "build${package^}" "$prefix" "$source"
            echo "  $((SECONDS - start)) s"
            touch "$prefix/.built"
        fi
        prefixes+=("$prefix")
    done
}

# Bullet's collision, dynamics and linear-math libraries, single precision, static, configured by
# the given command (cmake with a toolchain, or emcmake cmake) and flags. Its install step wants
# every library built, so the headers and the three archives are copied by hand.
buildBulletWith() {
    local prefix=$1 source=$2
    shift 2
    # Debian's change to Bullet's CMake trips over FindOpenGL when cross-building; no GL is needed.
    quietly "$@" -S "$source" -B "$source/../build" -DBUILD_SHARED_LIBS=OFF \
        -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF
    quietly cmake --build "$source/../build" -j"$(nproc)" \
        --target LinearMath BulletCollision BulletDynamics
    mkdir -p "$prefix/include/bullet" "$prefix/lib"
    (cd "$source/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' \
        -exec cp --parents {} "$prefix/include/bullet/" \; &&
        cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/")
    find "$source/../build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
}
