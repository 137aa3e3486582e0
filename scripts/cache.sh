# The cache: what the scripts make once and use again (libraries built from Debian's sources,
# other architectures' sysroots, the Debian roots of scripts/test-on), kept in ~/.cache/zovore1,
# or under ZOVORE1_CACHE. Sourced by the scripts that use it.
#
#   cacheNote NAME filled|made   says that a run used an entry as it was, or made it: .ci/run
#                                gathers these lines into its table of steps
#   lockCache NAME               waits for, then holds, the lock of a part of the cache until
#                                unlockCache or the end of the process, however it ends: the
#                                kernel releases an flock with its last open descriptor, so a run
#                                killed by a signal, the out-of-memory killer or a reboot leaves
#                                nothing that stops the next
#   unlockCache

cacheRoot=${ZOVORE1_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zovore1}

cacheNote() {
    echo "cache: $1 $2"
}

cacheLock=
lockCache() {
    local lock=$cacheRoot/locks/$1.lock
    [ -z "$cacheLock" ] || {
        echo "lockCache $1: a lock is already held" >&2
        return 1
    }
    mkdir -p "$cacheRoot/locks"
    exec {cacheLock}>>"$lock"
    flock -n "$cacheLock" || {
        echo "Waiting for another run, which holds $lock"
        flock "$cacheLock"
    }
}

unlockCache() {
    [ -z "$cacheLock" ] || exec {cacheLock}>&-
    cacheLock=
}
