#!/usr/bin/env bash
# Bullet's shared libraries call the program's portable maths functions, not the C library's,
# which are in the same process and round some arguments differently: the dynamic linker, asked to
# bind every symbol at start and say where, must send each of Bullet's calls of them to the
# program.
#   math_binding.sh PROGRAM   a program that links zovore1_core, run for a tick
set -u
program=$1
functions='sinf|cosf|sincosf|asinf|acosf|atan2f|powf'
bindings=$(LD_DEBUG=bindings LD_BIND_NOW=1 "$program" 1 2>&1 >/dev/null |
    grep -E "binding file [^ ]*lib(Bullet[A-Za-z]*|LinearMath)\.so.* normal symbol \`($functions)'")
if [ -z "$bindings" ]; then
    echo "FAIL: no binding of Bullet's maths calls seen"
    exit 1
fi
elsewhere=$(grep -v " to [^ ]*$(basename "$program") \[" <<<"$bindings")
if [ -n "$elsewhere" ]; then
    echo "FAIL: Bullet's maths calls bound to the C library:"
    echo "$elsewhere"
    exit 1
fi
for name in sinf cosf sincosf; do
    grep -q "symbol \`$name'" <<<"$bindings" || {
        echo "FAIL: no binding of Bullet's $name seen"
        exit 1
    }
done
echo "all $(wc -l <<<"$bindings") of Bullet's maths bindings go to the program:"
sed -E "s/.*binding file [^ ]*\/([^ /]+) .* symbol \`([a-z0-9]+)'.*/  \1: \2/" <<<"$bindings" |
    sort | uniq | tr '\n' ' '
echo
