#!/usr/bin/env bash
# Checks that an executable is built hardened: position-independent, full RELRO, stack protector.
set -u
binary=$1
fail=0
# check DESCRIPTION READELF_OPTION PATTERN: readelf's view of the binary must match PATTERN.
check() {
    if readelf "$2" -W -- "$binary" | grep -qE -- "$3"; then
        echo "ok: $1"
    else
        echo "MISSING: $1"
        fail=1
    fi
}
check "position-independent executable" -h 'Type:.*DYN'
check "RELRO segment" -l GNU_RELRO
check "immediate binding (full RELRO)" -d 'BIND_NOW|FLAGS.*NOW'
check "stack protector" -s __stack_chk_fail
exit $fail
