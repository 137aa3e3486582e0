// The single-precision maths functions Bullet calls, computed the same way on every platform.
//
// Each C library rounds sinf, cosf and their kin its own way: glibc, musl and MinGW-w64 disagree
// in the last bit on some arguments, and one bit in a rotation changes a whole simulation. These
// functions work in double precision with nothing but +, -, *, / and square roots, each of which
// IEEE 754 defines to the bit, so they give the same float for the same argument on every
// platform that compiles without contracting a * b + c into one fused operation (the project
// builds with -ffp-contract=off). Each is within 1 ulp of the correctly rounded value.
//
// The program links them under the C library's names (libm_names.cpp), so that Bullet, its shared
// build on Linux included, calls these instead of the C library's. sqrtf and fmodf need no
// stand-in: IEEE 754 and C define their results exactly.
#pragma once

float portableSin(float x);
float portableCos(float x);
float portableAsin(float x);
float portableAcos(float x);
float portableAtan2(float y, float x);
float portablePow(float x, float y);
