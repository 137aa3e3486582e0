#!/usr/bin/env bash
# Bullet's shared libraries get their maths from the program, not from the C library, which is in
# the same process and rounds differently: every call of the portable functions' names must bind
# to the program, and nothing else of theirs to the C maths library but the functions whose results
# IEEE 754 and C define to the bit: the square root, the remainder, the roundings to a whole number
# (Debian 13's Bullet calls ceilf), and their exact kin. Not fminf and fmaxf: of -0 and +0 either
# may be returned. A Bullet that came to call another maths function (atanf, expf, fminf...) would
# get the C library's, and fails here. Asked to bind every symbol at start, the dynamic linker
# prints its bindings before main runs, so the shipped program is checked as well, though it then
# stops for want of a display.
#   math_binding.sh PROGRAM...   programs that link zovore1_core, each run for a tick
set -u
portable='sinf|cosf|sincosf|asinf|acosf|atan2f|powf'
exact='sqrtf|fmodf|remainderf|ceilf|floorf|truncf|roundf|rintf|nearbyintf'
exact+='|fabsf|copysignf|ldexpf|scalbnf|frexpf|modff'
fail() {
    echo "FAIL: $*"
    exit 1
}
for program in "$@"; do
    name=$(basename "$program")
    bindings=$(env -u DISPLAY LD_DEBUG=bindings LD_BIND_NOW=1 timeout 60 "$program" 1 2>&1 >/dev/null |
        grep -E "binding file [^ ]*lib(Bullet[A-Za-z]*|LinearMath)\.so")
    maths=$(grep -E " to [^ ]*/libm\.so[^ ]* \[" <<<"$bindings" | grep -vE "symbol \`($exact)'")
    [ -z "$maths" ] || fail "$name: Bullet's maths calls bound to the C library:"$'\n'"$maths"
    ours=$(grep -E "normal symbol \`($portable)'" <<<"$bindings")
    [ -n "$ours" ] || fail "$name: no binding of Bullet's maths calls seen"
    elsewhere=$(grep -v " to [^ ]*$name \[" <<<"$ours")
    [ -z "$elsewhere" ] || fail "$name: Bullet's maths calls bound elsewhere:"$'\n'"$elsewhere"
    for function in sinf cosf sincosf; do
        grep -q "symbol \`$function'" <<<"$ours" || fail "$name: no binding of Bullet's $function seen"
    done
    echo "$name: all $(wc -l <<<"$ours") of Bullet's portable maths bindings go to the program:"
    sed -E "s/.*binding file [^ ]*\/([^ /]+) .* symbol \`([a-z0-9]+)'.*/  \1: \2/" <<<"$ours" |
        sort | uniq | tr '\n' ' '
    echo
done
