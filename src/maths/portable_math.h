// The single-precision maths functions Bullet calls, computed the same way on every platform.
//
// Each C library rounds sinf, cosf and their kin its own way: glibc, musl and MinGW-w64 disagree
// in the last bit on some arguments, and one bit in a rotation changes a whole simulation. These
// functions are correctly rounded: each returns the float nearest to the exact value (the even one
// where the value is halfway between two), as IEEE 754 recommends, so any correctly rounded
// library gives the same bits. They work with nothing but +, -, *, / and square roots of doubles,
// each of which IEEE 754 defines to the bit, on every platform that compiles without contracting
// a * b + c into one fused operation (the project builds with -ffp-contract=off): in double
// precision, and where that leaves the rounding in doubt, again with about 100 bits.
//
// The program links them under the C library's names (libm_names.cpp), so that Bullet, its shared
// build on Linux included, calls these instead of the C library's. sqrtf and fmodf need no
// stand-in: IEEE 754 and C define their results exactly. They set errno as C does (EDOM where no
// result exists, with the processor's quiet NaN; ERANGE for a pole, an overflow or an underflow to
// zero), but not C's floating-point exception flags: theirs are whatever their arithmetic in
// double raises on the way.
//
// The layers beneath them, each a file of its own here: floats.h, the bits of floats and the
// constants; kernels.h, the quick way, series in double; reduction.*, Payne and Hanek's reduction
// of large angles; double_double.h, arithmetic with about 106 bits; accurate.*, the accurate way,
// the same series in double-double; rounding.*, the checks that tell whether a rounding is sure.
#pragma once

float portableSin(float x);
float portableCos(float x);
float portableAsin(float x);
float portableAcos(float x);
float portableAtan2(float y, float x);
float portablePow(float x, float y);
