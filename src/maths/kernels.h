// The quick way: sine, cosine, arc sine, arc tangent, logarithm and exponential in double
// precision, each a reduction by a table (tables.h) to a small interval and a short minimax
// polynomial there, and beside each the bound of its error, which the rounding test relies on
// (rounding.h) and QuickMaths.* measures. Sines of arguments from 2^19 take Payne and Hanek's
// reduction and Taylor series instead, whose coefficients are written as their terms are.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "maths/floats.h"
#include "maths/reduction.h"
#include "maths/tables.h"

namespace maths {

// c[0] + x (c[1] + x (c[2] + ... + x (c[N - 1] + innermost))).
template <std::size_t N>
double horner(double x, const double (&c)[N], double innermost = 0) {
    double sum = c[N - 1] + innermost;
    for (std::size_t i = N - 1; i-- > 0;) sum = c[i] + x * sum;
    return sum;
}

// For large arguments, reduced by Payne and Hanek's way: sin y = y + y^3 (-1/3! + y^2 (1/5! - ...))
// and cos y = 1 + y^2 (-1/2! + y^2 (1/4! - ...)) on [-pi/4, pi/4], to the terms in y^17 and y^16,
// the first omitted one below 2^-62 of the result.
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

// sin x (offset 0) or cos x (offset 1) for |x| < 2^19.
//
// x = (k + f) pi/128 with k whole, |k| < 2^25, and |f| <= 1/2: 128/pi in three parts, the first two
// of 29 bits, so that x times each of them is exact; k is x times the first rounded to a whole
// number the way adding 1.5 * 2^52 does, and that product minus k is exact too (the two lie within
// a factor of 2, or k is 0). f is then within 2^-53 |f| + 2^-89 of itself: two roundings of sums,
// the product with the third part's, and 128/pi's remainder beyond the three, times |x|.
//
// With j = k mod 256 (the low bits of the sum that rounded k), S_j = sin(j pi/128) and
// C_j = S_{j + 64}, sin x = S_j + (C_j pi/128 sin(f pi/128) / (pi/128) + S_j (cos(f pi/128) - 1)),
// the table holding S_j and C_j pi/128 (tables.h). That is within 2^-49 of itself (relatively): the
// polynomials' 2^-55.0 and 2^-52.2, eight roundings of 2^-53, none of them multiplied by more than
// 2, since the value is at least half of S_j or of C_j sin(f pi/128); and f's error, which counts
// relatively where S_j = 0 and the value is C_j sin(f pi/128) alone: there |f| is at least
// 2^-22.48 when k is not 0 (found by trying every float), so 2^-89 is less than 2^-66 of f.
inline double sinBelow2To19(float argument, int offset) {
    const double x = argument;
    const double t = x * oneTwentyEightOverPi[0];
    const double shifted = t + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double f = ((t - k) + x * oneTwentyEightOverPi[1]) + x * oneTwentyEightOverPi[2];
    const unsigned j = (static_cast<unsigned>(bitsOf(shifted)) + 64 * offset) & 255;
    const double s = sinOf128ths[2 * j];
    const double scaledCos = sinOf128ths[2 * j + 1];
    const double w = f * f;
    const double scaledSinF = f + f * w * (sinSmall[0] + w * sinSmall[1]);
    const double cosFMinus1 = w * (cosSmall[0] + w * cosSmall[1]);
    return s + (scaledCos * scaledSinF + s * cosFMinus1);
}

// The sine (offset 0) or cosine (offset 1) of |x| >= 2^19, by Payne and Hanek's reduction.
inline double sinOfLargeAbsolute(float absolute, int offset) {
    const Angle reduced = reducedAngle(absolute);
    return sineInQuadrant(reduced.quadrant + offset, reduced.y, sinKernel, cosKernel);
}

// f(t) from a table of rows {A_i, p0, ..., p5} (tables.h): t = (i + d) / 64 with i whole, found by
// rounding 64 t the way adding 1.5 * 2^52 does, so that d, |d| <= 1/2, is exact (64 t and i lie
// within a factor of 2, or i is 0), and f(t) = A_i + d P_i(d), evaluated in pairs of terms to
// shorten the chain of roundings. The first row's bound holds from d = 2^-60; below, d p0 alone,
// p0 being 1/64 exactly, is within 2^-100 of f(d / 64), and the other terms add less than 2^-60.
inline double ofSixtyFourths(const double* table, double t) {
    const double scaled = t * 64;
    const double shifted = scaled + 0x1.8p52;
    const double d = scaled - (shifted - 0x1.8p52);
    const double* row = table + 7 * (static_cast<unsigned>(bitsOf(shifted)) & 127);
    const double d2 = d * d;
    const double p =
        (row[1] + d * row[2]) + d2 * ((row[3] + d * row[4]) + d2 * (row[5] + d * row[6]));
    return row[0] + d * p;
}

// atan t for t in [0, 1].
inline double atanOfUnit(double t) {
    return ofSixtyFourths(atanOf64ths, t);
}

// asin s for s in [0, 1/2].
inline double asinOfHalf(double s) {
    return ofSixtyFourths(asinOf64ths, s);
}

// The forms of the arc sine and arc cosine below: base + factor asin s.
constexpr double arcSineBase[8] = {0, 0, halfPi, -halfPi, halfPi, halfPi, 0, pi};
constexpr double arcSineFactor[8] = {1, -1, -2, 2, -1, 1, 2, -2};

// The arc sine (cosine false) or arc cosine of x = +-a, 0 < a <= 1, from asin s for s in [0, 1/2]:
// below 1/2, s = a, asin x = +-asin a, acos x = pi/2 -+ asin a; from 1/2, s = sqrt((1 - a)/2),
// exact but for the square root's rounding, asin x = +-(pi/2 - 2 asin s), acos x = 2 asin s or
// pi - 2 asin s. asin s is within 2^-52.4 (tables.h) and four roundings of itself: three in the
// polynomial, as for the arc tangent (angleOf), and the square root's, which the arc sine's
// relative change exceeds by at most 5 %. The base, 0, pi/2 or pi, plus or minus once or twice
// asin s adds the base's rounding, at most three times over (the value is at least pi/6 where the
// base is not 0), and the sum's; with asin s's error doubled, since twice asin s is at most twice
// the value, all told under 2^-49.6 of the value.
inline double arcSineOrCosine(double a, bool negative, bool cosine) {
    const bool upper = a >= 0.5;
    const double s = upper ? std::sqrt((1 - a) * 0.5) : a;
    const int form = (cosine ? 4 : 0) + (upper ? 2 : 0) + (negative ? 1 : 0);
    return arcSineBase[form] + arcSineFactor[form] * asinOfHalf(s);
}

// The angles of the point (x, y), x and y positive finite floats, below: base + sign atan q.
constexpr double angleBase[4] = {0, halfPi, pi, halfPi};
constexpr double angleSign[4] = {1, -1, -1, 1};

// The angle of the point (x, y), x and y positive finite floats, or with left, of (-x, y): in
// [0, pi]. The smaller of x and y over the larger, q, is within 2^-53 of itself, and so its arc
// tangent (whose relative change is at most q's); A_i + d P_i(d) adds the polynomial's 2^-50.7
// (tables.h) and three roundings, its term d P_i(d) being at most 2^-7, no more than the angle when
// i > 0; and the angle's base, 0, pi/2 or pi, plus or minus that arc tangent adds two more, the
// base's rounding doubled (the angle is then at least pi/4). All told under 2^-49.5 of the angle.
// Positive floats are in the order of their bits, which gives the smaller and the larger without
// a branch, as which is larger is no more predictable than the arguments.
inline double angleOf(float y, float x, bool left) {
    const std::uint32_t yBits = bitsOf(y);
    const std::uint32_t xBits = bitsOf(x);
    const bool steep = yBits > xBits;
    const double smaller = floatFrom(steep ? xBits : yBits);
    const double larger = floatFrom(steep ? yBits : xBits);
    const int side = (steep ? 1 : 0) + (left ? 2 : 0);
    return angleBase[side] + angleSign[side] * atanOfUnit(smaller / larger);
}

// log2 of a positive finite float, x = 2^e m with m in [1, 2) near c_j = 1 + j/128: m inverse_j
// (inverse_j, 1/c_j rounded to 29 bits) is exact, and so is r = m inverse_j - 1, |r| <= 2^-8 and a
// little; log2 x = e - log2(inverse_j) + log2(1 + r). Past sqrt 2 the table holds
// -log2(inverse_j) - 1 and e counts one more, so that e and the table's term never cancel: each is
// at most twice the logarithm, as is the polynomial's term. The error is then below 5 roundings of
// 2^-53 of the logarithm: one in the table, one in adding e, 2.3 in the polynomial, whose own
// error (2^-55.1, tables.h) is one of them, and one in the sum.
inline double log2OfPositive(float x) {
    const std::uint64_t bits = bitsOf(static_cast<double>(x));
    const std::uint64_t fraction = bits & 0xfffffffffffffull;
    const auto j = static_cast<unsigned>((fraction + (std::uint64_t{1} << 44)) >> 45);
    const int e = static_cast<int>(bits >> 52) - 1023 + (j > 53 ? 1 : 0);
    const double m = doubleFrom(fraction | 0x3ff0000000000000ull);
    const double r = m * inverseOf128ths[j] - 1;
    const double r2 = r * r;
    const double p =
        (log2Small[0] + r * log2Small[1]) +
        r2 * ((log2Small[2] + r * log2Small[3]) + r2 * (log2Small[4] + r * log2Small[5]));
    return (e + log2Of128ths[j]) + r * p;
}

// 2^t for |t| <= 152: t = (128 e + i) / 128 + f with |f| <= 2^-8, found by rounding 128 t to a
// whole number the way adding 1.5 * 2^52 does, so that f is exact (128 t and the whole number lie
// within a factor of 2, or the number is 0). 2^t = 2^e 2^(i/128) 2^f, within 2^-52 of itself: the
// table's rounding, the polynomial's 2^-53.5 (tables.h), and its sum and the product's roundings.
inline double exp2Of(double t) {
    const double shifted = t * 128 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double f = (t * 128 - k) * 0x1p-7;
    const auto whole = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitsOf(shifted)));
    const double f2 = f * f;
    const double twoToF =
        1 + f * ((exp2Small[0] + f * exp2Small[1]) + f2 * (exp2Small[2] + f * exp2Small[3]));
    return (exp2Of128ths[whole & 127] * powerOfTwo(whole >> 7)) * twoToF;
}

}  // namespace maths
