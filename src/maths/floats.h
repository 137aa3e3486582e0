// The bits of floats and doubles, and the constants the maths functions share, each written once.
// Every constant is a constant expression, set before any code runs: a shared library's
// constructor may call the maths functions (under the C library's names) before the program's own
// initialisers have run.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace maths {

inline std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float floatFrom(std::uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline double doubleFrom(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline bool isNan(float x) {
    return (bitsOf(x) & 0x7fffffffu) > 0x7f800000u;
}

inline bool isInfinite(float x) {
    return (bitsOf(x) & 0x7fffffffu) == 0x7f800000u;
}

inline bool isNegative(float x) {
    return (bitsOf(x) >> 31) != 0;
}

// 2^k, for k in the normal range [-1022, 1023].
inline double powerOfTwo(int k) {
    return doubleFrom(static_cast<std::uint64_t>(k + 1023) << 52);
}

// Rounds to the nearest integer, halves away from zero; |x| < 2^62.
inline std::int64_t nearest(double x) {
    return static_cast<std::int64_t>(x < 0 ? x - 0.5 : x + 0.5);
}

// The processor's quiet NaN for every domain error: 0x7fc00000 on most, but a signalling NaN in
// MIPS's legacy encoding (mips64el's), which marks quiet ones the other way round.
constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// pi, pi/2 and pi/4 rounded to double; pi/4 bounds the arguments that need no reduction.
constexpr double pi = 3.14159265358979323846264338327950288;
constexpr double halfPi = pi / 2;
constexpr double quarterPi = pi / 4;

// ln 2 in two parts, ln2High + ln2Low, for the reductions of the logarithm and the exponential:
// k * ln2High is exact for |k| < 2^21. And 1 / ln 2, rounded to double.
constexpr double ln2High = 2977044471.0 / 4294967296.0;
constexpr double ln2Low = 1.90821492927058781614426568075500134e-10;
constexpr double inverseLn2 = 1.44269504088896340735992468100189214;

// A positive finite float as 2^k m, m in [sqrt(1/2), sqrt(2)]: where both ways of the logarithm
// begin. Returns m and sets k.
inline double logReduction(float x, int& k) {
    const std::uint64_t bits = bitsOf(static_cast<double>(x));
    k = static_cast<int>(bits >> 52) - 1023;
    double m = doubleFrom((bits & 0xfffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    return m;
}

// The interval of [0, 1] whose tangent, tan(15 k degrees) for k = 0 to 3, is nearest to t: the
// point that both ways of the arc tangent reduce t about, leaving within tan 7.5 degrees.
inline int atanInterval(double t) {
    return t <= 0.1317 ? 0 : t <= 0.4142 ? 1 : t <= 0.7673 ? 2 : 3;
}

}  // namespace maths
