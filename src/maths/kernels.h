// The quick way: sine, cosine, arc tangent, logarithm and exponential in double precision, each a
// reduction to a small interval and a series there. The series' coefficients are tables written
// as their terms are, so that each can be read against its Taylor series; they are evaluated by
// Horner's rule, innermost term first, one rounding to double at each step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maths/floats.h"
#include "maths/reduction.h"

namespace maths {

// c[0] + x (c[1] + x (c[2] + ... + x (c[N - 1] + innermost))).
template <std::size_t N>
double horner(double x, const double (&c)[N], double innermost = 0) {
    double sum = c[N - 1] + innermost;
    for (std::size_t i = N - 1; i-- > 0;) sum = c[i] + x * sum;
    return sum;
}

// sin y = y + y^3 (-1/3! + y^2 (1/5! - ...)) and cos y = 1 + y^2 (-1/2! + y^2 (1/4! - ...)) on
// [-pi/4, pi/4], to the terms in y^17 and y^16, the first omitted one below 2^-62 of the result.
constexpr double sinCoefficients[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
constexpr double cosCoefficients[] = {
    -1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
    -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

inline double sinKernel(double y) {
    const double z = y * y;
    return y + y * z * horner(z, sinCoefficients);
}

inline double cosKernel(double y) {
    const double z = y * y;
    return 1 + z * horner(z, cosCoefficients);
}

// The sine (offset 0) or cosine (offset 1) of |x|.
inline double sinOfAbsolute(float absolute, int offset) {
    if (absolute <= quarterPi) {
        return offset == 0 ? sinKernel(absolute) : cosKernel(absolute);
    }
    const Angle reduced = reducedAngle(absolute);
    return sineInQuadrant(reduced.quadrant + offset, reduced.y, sinKernel, cosKernel);
}

// atan z = z + z^3 (-1/3 + z^2 (1/5 - ...)) on [-tan 7.5, tan 7.5] degrees, to the term in z^21.
constexpr double atanCoefficients[] = {-1.0 / 3, 1.0 / 5,   -1.0 / 7, 1.0 / 9,   -1.0 / 11,
                                       1.0 / 13, -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21};

inline double atanSeries(double z) {
    const double w = z * z;
    return z + z * w * horner(w, atanCoefficients);
}

// atan on [0, 1]: atan t = atan c + atan((t - c) / (1 + t c)) about c = tan(15 k degrees), the
// nearest of tan 0, tan 15, tan 30 and tan 45 degrees (atanInterval).
inline double atanOfUnit(double t) {
    // 0, 2 - sqrt 3 and 1 / sqrt 3 rounded from sqrt 3 in double, and 1.
    constexpr double tangents[4] = {0, 0x1.126145e9ecd58p-2, 0x1.279a74590331dp-1, 1};
    const int k = atanInterval(t);
    const double c = tangents[k];
    return k * (pi / 12) + atanSeries((t - c) / (1 + t * c));
}

// The angle of the point (x, y) with x, y >= 0, not both 0.
inline double angleOfQuadrant(double y, double x) {
    return y <= x ? atanOfUnit(y / x) : halfPi - atanOfUnit(x / y);
}

// ln m = 2 atanh s = 2 (s + s^3 (1/3 + s^2 (1/5 + ...))) with s = (m - 1) / (m + 1), |s| <= 0.1716
// for m in [sqrt(1/2), sqrt(2)], to the term in s^23.
constexpr double atanhCoefficients[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                                        1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23};

// The natural logarithm of a positive finite x = 2^k m (logReduction).
inline double logOfPositive(float x) {
    int k = 0;
    const double m = logReduction(x, k);
    const double s = (m - 1) / (m + 1);
    const double w = s * s;
    const double lnM = 2 * (s + s * w * horner(w, atanhCoefficients));
    return k * ln2High + (lnM + k * ln2Low);
}

// e^r = 1/0! + r (1/1! + r (1/2! + r (1/3! + ...))) for |r| <= ln 2 / 2, to the term in r^14: the
// coefficients 1/n! for n = 0 to 13, and innermost r / 14!.
constexpr double expCoefficients[] = {
    1.0 / 1,       1.0 / 1,        1.0 / 2,         1.0 / 6,         1.0 / 24,
    1.0 / 120,     1.0 / 720,      1.0 / 5040,      1.0 / 40320,     1.0 / 362880,
    1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800};

// e^t for |t| <= 110: t = k ln 2 + r with |r| <= ln 2 / 2.
inline double exponential(double t) {
    const std::int64_t k = nearest(t * inverseLn2);
    const double r = (t - k * ln2High) - k * ln2Low;
    return horner(r, expCoefficients, r / 87178291200) * powerOfTwo(static_cast<int>(k));
}

}  // namespace maths
