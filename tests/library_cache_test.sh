#!/usr/bin/env bash
# The library cache of scripts/third-party.sh, with a stand-in package that builds in a moment:
# - a run killed with SIGKILL while it builds leaves nothing that stops the next run, which reclaims
#   the fixed build folder the killed one left;
# - a run that finds another building the same platform waits for it, then takes what it built;
# - the recipe's digest holds what the toolchain file and the patches say, not where the clone is:
#   an edited toolchain file or patch is a new build, a clone at any path (even one that means
#   something to sed) shares the libraries;
# - a package's patches apply in order, those of its platform after the rest, and a patch that does
#   not apply exactly stops the build with its name;
# - the private apt's lists are never read while another run brings them up to date;
# - Bullet's own unit tests are fetched once, and what a killed run left of them is made again.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
runs=()
trap 'for run in "${runs[@]}"; do kill -KILL -- "-$run" 2>/dev/null || true; done; rm -rf "$work"' \
    EXIT
export ZOVORE1_CACHE=$work/cache
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# A run of the cache for the stand-in package "fake" on the platform "test", in a session of its
# own, so that the whole run, its children included, can be killed as a reboot would. Its build
# says it began, then waits for the file named by the first argument, if any. Output in $2.
cat >"$work/run" <<'EOF'
set -euo pipefail
cd "$PROJECT"
. scripts/third-party.sh
compilerVersion=stand-in
fixedBuildFolder=$WORK/fixed
unpackSource() {
    mkdir -p "$1/$2/src/debian"
    echo "a licence" >"$1/$2/src/debian/copyright"
    echo "$1/$2/src"
}
buildFake() {
    touch "$fixedBuildFolder/begun" "$WORK/begun-$$"
    while [ -n "$WAIT_FOR" ] && [ ! -e "$WAIT_FOR" ]; do sleep 0.1; done
    echo "built by $$" >"$1/made"
}
cachedLibrary test fake 1.0
echo "prefix: $prefix"
EOF
start() {
    PROJECT=$project WORK=$work WAIT_FOR=$1 setsid bash "$work/run" >"$2" 2>&1 &
    runs+=($!)
}
# Waits up to a minute for a file to appear.
waitFor() {
    local deadline=$((SECONDS + 60))
    until [ -e "$1" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Killed while building: the next run builds the library.
start "$work/never" "$work/killed.log"
killed=${runs[-1]}
waitFor "$work/begun-$killed" || fail "the first run never began to build"
kill -KILL -- "-$killed"
wait "$killed" 2>/dev/null || true
[ -e "$work/fixed/begun" ] || fail "the killed run left no build folder to reclaim"
start "" "$work/next.log"
if wait "${runs[-1]}" && grep -q "^cache: test/fake made$" "$work/next.log"; then
    prefix=$(sed -n 's/^prefix: //p' "$work/next.log")
    [ -e "$prefix/.built" ] && [ -e "$prefix/made" ] || fail "the next run marked nothing built"
    [ ! -e "$work/fixed" ] || fail "the build folder was not released once the library was built"
else
    fail "after a killed run, the next did not build the library:"
    cat "$work/next.log"
fi

# Two runs at once, with the cache emptied: the second waits for the first and builds nothing.
rm -rf "$ZOVORE1_CACHE/test"
start "$work/go" "$work/first.log"
first=${runs[-1]}
waitFor "$work/begun-$first" || fail "the first of two runs never began to build"
start "" "$work/second.log"
second=${runs[-1]}
deadline=$((SECONDS + 60))
until grep -q "^Waiting for another run" "$work/second.log"; do
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
done
grep -q "^Waiting for another run" "$work/second.log" || fail "the second run did not wait"
touch "$work/go"
wait "$first" || fail "the first of two runs failed: $(cat "$work/first.log")"
wait "$second" || fail "the second of two runs failed: $(cat "$work/second.log")"
grep -q "^cache: test/fake filled$" "$work/second.log" ||
    fail "the second run did not take the first's library: $(cat "$work/second.log")"

# The recipe's digest, for a clone of the scripts and toolchain files at a path.
digest() {
    (
        cd "$1"
        . scripts/third-party.sh
        compilerVersion=stand-in
        platformFlags "-msse2" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-cross.cmake"
        recipeDigest bullet web
    )
}
clone() {
    mkdir -p "$1/scripts" "$1/cmake"
    cp "$project"/scripts/*.sh "$project/scripts/debian-sources" "$1/scripts/"
    cp "$project"/cmake/*.cmake "$project/cmake/same-math.flags" "$1/cmake/"
    cp -r "$project/patches" "$1/"
}
clone "$work/a"
clone "$work/b.*[|&"
clone "$work/c"
here=$(digest "$work/a")
[ "$(digest "$work/b.*[|&")" = "$here" ] || fail "a clone at another path has another digest"
echo "# a change of the toolchain" >>"$work/b.*[|&/cmake/linux-cross.cmake"
[ "$(digest "$work/b.*[|&")" != "$here" ] || fail "an edited toolchain file keeps the digest"
echo " a line more of context" >>"$work/c/patches/bullet/web/0001-no-profiler-marks.patch"
[ "$(digest "$work/c")" != "$here" ] || fail "an edited patch of the platform keeps the digest"

# Patches of a stand-in package: the platform's apply after the rest, in the order of their names;
# one that does not apply exactly stops the build, naming it.
patchOf() {
    printf '%s\n' "Description: $1" "Author: a test" "Forwarded: not-needed" "---" \
        "--- a/notes.txt" "+++ b/notes.txt" "@@ -1 +1 @@" "-$2" "+$3"
}
mkdir -p "$work/c/patches/fake/test" "$work/source"
patchOf "first" one two >"$work/c/patches/fake/0001-first.patch"
patchOf "then the platform's" two three >"$work/c/patches/fake/test/0001-platform.patch"
echo one >"$work/source/notes.txt"
if ! (cd "$work/c" && . scripts/third-party.sh && applyPatches fake test "$work/source") \
    >"$work/patched.log" 2>&1; then
    fail "the stand-in's patches did not apply: $(cat "$work/patched.log")"
fi
[ "$(cat "$work/source/notes.txt")" = three ] || fail "the patches were not applied in order"
echo four >"$work/source/notes.txt"
if (cd "$work/c" && . scripts/third-party.sh && applyPatches fake test "$work/source") \
    >"$work/unpatched.log" 2>&1; then
    fail "a patch that does not apply let the build go on"
fi
grep -q "fake/0001-first.patch does not apply cleanly" "$work/unpatched.log" ||
    fail "the failure does not name the patch: $(cat "$work/unpatched.log")"

# The private apt's lists, with a stand-in apt-get: its update lasts until a file appears, and
# every other command fails if it runs while an update does, or finds no source list.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
for word; do
    case $word in
        Dir::Etc::SourceList=*) sources=${word#*=} ;;
        indextargets) echo "Debian bookworm http://archive.invalid/debian" && exit 0 ;;
        update)
            touch "$WORK/updating"
            while [ ! -e "$WORK/updated" ]; do sleep 0.1; done
            rm "$WORK/updating"
            exit 0
            ;;
    esac
done
if [ -e "$WORK/updating" ]; then
    echo "read the lists while they were brought up to date" >&2
    exit 1
fi
grep -q "^deb-src " "$sources" || {
    echo "found no source list" >&2
    exit 1
}
echo "'fake_1.0.dsc' fake_1.0.dsc 1 SHA256:0"
EOF
chmod +x "$work/bin/apt-get"
# A run that has its lists, then reads them when told to; another that brings them up to date.
cat >"$work/reader" <<'EOF'
set -euo pipefail
cd "$PROJECT"
. scripts/third-party.sh
privateAptReady
touch "$WORK/reader-ready"
while [ ! -e "$WORK/read" ]; do sleep 0.1; done
echo "version: $(sourceVersionOf fake)"
EOF
cat >"$work/updater" <<'EOF'
set -euo pipefail
cd "$PROJECT"
. scripts/third-party.sh
privateAptReady
EOF
standIn() {
    PATH=$work/bin:$PATH PROJECT=$project WORK=$work setsid bash "$work/$1" >"$work/$1.log" 2>&1 &
    runs+=($!)
}
touch "$work/updated"
standIn reader
reader=${runs[-1]}
waitFor "$work/reader-ready" || fail "the reader never had its lists"
rm "$work/updated"
standIn updater
updater=${runs[-1]}
waitFor "$work/updating" || fail "the second run never began to bring the lists up to date"
touch "$work/read"
sleep 1
touch "$work/updated"
wait "$updater" ||
    fail "the run that brought the lists up to date failed: $(cat "$work/updater.log")"
if ! wait "$reader" || ! grep -qx "version: 1.0" "$work/reader.log"; then
    fail "a run read the private apt's lists while another brought them up to date:"
    cat "$work/reader.log"
fi

# Bullet's own unit tests, from a stand-in source package: what a run killed while copying them
# left is made again, and a run that finds them made needs no network.
cat >"$work/tests" <<'EOF'
set -euo pipefail
cd "$PROJECT"
. scripts/third-party.sh
# Offline, as the second run is, the private apt cannot be reached.
privateAptReady() {
    [ -z "$OFFLINE" ] || {
        echo "went to the network" >&2
        return 1
    }
}
sourceVersionOf() { echo 1.0; }
unpackSource() {
    mkdir -p "$1/$2/src/test/collision" "$1/$2/src/test/BulletDynamics"
    echo "fetched by $$" >"$1/$2/src/test/collision/main.cpp"
    touch "$1/$2/src/test/BulletDynamics/test.cpp" "$1/$2/src/LICENSE.txt"
    echo "$1/$2/src"
}
bulletUnitTests
EOF
testsOf() {
    PROJECT=$project WORK=$work OFFLINE=$2 bash "$work/tests" >"$work/$1.log" 2>&1 ||
        fail "fetching Bullet's tests failed: $(cat "$work/$1.log")"
}
tests=$ZOVORE1_CACHE/sources/bullet-tests
mkdir -p "$tests/collision"
testsOf left ""
grep -q "^cache: sources/bullet-tests made$" "$work/left.log" && grep -qx 1.0 "$tests/.made" &&
    [ -s "$tests/collision/main.cpp" ] && [ -e "$tests/BulletDynamics/test.cpp" ] ||
    fail "what a killed run left of Bullet's tests was not made again: $(cat "$work/left.log")"
fetched=$(cat "$tests/collision/main.cpp")
testsOf again offline
grep -q "^cache: sources/bullet-tests filled$" "$work/again.log" &&
    [ "$(cat "$tests/collision/main.cpp")" = "$fetched" ] ||
    fail "Bullet's tests were fetched again: $(cat "$work/again.log")"

if [ "$failed" -eq 0 ]; then
    echo "passed"
fi
exit "$failed"
