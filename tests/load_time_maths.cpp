// A shared library that calls the maths functions, under the C library's names, from its
// constructor: the dynamic linker runs it as the process loads, before any initialiser of the
// program that defines them, and binds its calls to the program's definitions.
extern "C" {
float sinf(float);
float powf(float, float);

float loadTimeSineOfInfinity;
float loadTimePoleOfZero;
float loadTimeOverflow;
float loadTimeSineNearHalfway;
}

namespace {

__attribute__((constructor)) void callTheMathsAtLoad() {
    volatile float infinity = __builtin_inff(), zero = 0, minusOne = -1, ten = 10, hundred = 100;
    loadTimeSineOfInfinity = sinf(infinity);
    loadTimePoleOfZero = powf(zero, minusOne);
    loadTimeOverflow = powf(ten, hundred);
    // Where glibc's sinf (2.36's, for one) rounds the wrong way: the call must come to ours.
    volatile float nearHalfway = 0x1.000032p-1f;
    loadTimeSineNearHalfway = sinf(nearHalfway);
}

}  // namespace
