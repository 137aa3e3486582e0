// The portable maths functions under the C library's names. CMake compiles this file into every
// program that links zovore1_core, so that the program itself defines these names: its own calls,
// and Bullet's from its libraries, shared ones included, bind to them rather than to the C
// library's, which rounds differently from one platform to another. So do the calls of every other
// library in the process that imports these names: Mesa's drivers bind atan2f, cosf, powf, sincosf
// and sinf to them, for one. They get correctly rounded results and errno as C sets it, but not
// C's floating-point exception flags: theirs are whatever the arithmetic in double raises on the
// way (FE_INEXACT for the exact powf(2, 3); no FE_OVERFLOW for powf(10, 100)). Nothing seen reads
// those. No maths header is included: its declarations of these names differ from platform to
// platform.
#include "maths/portable_math.h"

extern "C" {

float sinf(float x) {
    return portableSin(x);
}

float cosf(float x) {
    return portableCos(x);
}

#ifndef _WIN32
// Compilers merge sinf(x) and cosf(x) into one call of this, as in Debian's own Bullet. Everything
// the project compiles itself keeps calls of sinf and cosf apart (-fno-builtin-sinf,
// -fno-builtin-cosf), though not g++'s std::sin and std::cos of a float, which the project does
// not call: MinGW-w64 defines sincosf beside sincos, which freeglut calls, so on Windows it must
// stay MinGW's, and the build fails if anything it links calls it.
void sincosf(float x, float* sine, float* cosine) {
    *sine = portableSin(x);
    *cosine = portableCos(x);
}
#endif

float asinf(float x) {
    return portableAsin(x);
}

float acosf(float x) {
    return portableAcos(x);
}

float atan2f(float y, float x) {
    return portableAtan2(y, x);
}

float powf(float x, float y) {
    return portablePow(x, y);
}

}  // extern "C"
