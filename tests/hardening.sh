#!/usr/bin/env bash
# Checks that an executable is built hardened: position-independent, full RELRO, stack protector.
set -u
binary=$1
fail=0
check() {
    if eval "$2"; then echo "ok: $1"; else echo "MISSING: $1"; fail=1; fi
}
check "position-independent executable" "readelf -h '$binary' | grep -q 'Type:.*DYN'"
check "RELRO segment" "readelf -lW '$binary' | grep -q GNU_RELRO"
check "immediate binding (full RELRO)" "readelf -dW '$binary' | grep -qE 'BIND_NOW|FLAGS.*NOW'"
check "stack protector" "readelf -sW '$binary' | grep -q __stack_chk_fail"
exit $fail
