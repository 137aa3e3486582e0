// A shared library that calls the maths functions, under the C library's names, from its
// constructor: the dynamic linker runs it as the process loads, before any initialiser of the
// program that defines them, and binds its calls to the program's definitions.
extern "C" {
float sinf(float);
float powf(float, float);

float loadTimeSineOfInfinity;
float loadTimePoleOfZero;
float loadTimeOverflow;
}

namespace {

__attribute__((constructor)) void callTheMathsAtLoad() {
    volatile float infinity = __builtin_inff(), zero = 0, minusOne = -1, ten = 10, hundred = 100;
    loadTimeSineOfInfinity = sinf(infinity);
    loadTimePoleOfZero = powf(zero, minusOne);
    loadTimeOverflow = powf(ten, hundred);
}

}  // namespace
