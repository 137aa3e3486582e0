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
// x = (k + f) pi/64 with k whole, |k| < 2^24, and |f| <= 1/2: 64/pi in three parts, the first two
// of 29 bits, so that x times each of them is exact; k is x times the first rounded to a whole
// number the way adding 1.5 * 2^52 does, and that product minus k is exact too (the two lie within
// a factor of 2, or k is 0). f is then within 2^-53 |f| + 2^-89.9 of itself: two roundings of sums,
// the product with the third part's, and 64/pi's remainder beyond the three, times |x|.
//
// With j = k mod 128 (the low bits of the sum that rounded k), S_j = sin(j pi/64) and
// C_j = S_{j + 32}, sin x = S_j + (C_j sin(f pi/64) + S_j (cos(f pi/64) - 1)) (tables.h). That is
// within 2^-47.5 of itself (relatively): the polynomials' 2^-49.3 and 2^-64.8, nine roundings of
// 2^-53, none of them multiplied by more than 2, since the value is at least half of S_j or of
// C_j sin(f pi/64); and f's error, which counts relatively where S_j = 0 and the value is
// C_j sin(f pi/64) alone: there |f| is at least 2^-23.48 when k is not 0 (found by trying every
// float), so 2^-89.9 is less than 2^-66 of f.
inline double sinBelow2To19(float argument, int offset) {
    const double x = argument;
    const double t = x * sixtyFourOverPi[0];
    const double shifted = t + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double f = ((t - k) + x * sixtyFourOverPi[1]) + x * sixtyFourOverPi[2];
    const unsigned j = (static_cast<unsigned>(bitsOf(shifted)) + 32 * offset) & 127;
    const double s = sinOf64ths[j];
    const double c = sinOf64ths[(j + 32) & 127];
    const double w = f * f;
    const double sinTail = f * w * (sinSmall[1] + w * sinSmall[2]);
    const double cosMinus1 = w * cosSmall[0] + w * w * (cosSmall[1] + w * cosSmall[2]);
    return (s + c * (f * sinSmall[0])) + (c * sinTail + s * cosMinus1);
}

// The sine (offset 0) or cosine (offset 1) of |x| >= 2^19, by Payne and Hanek's reduction.
inline double sinOfLargeAbsolute(float absolute, int offset) {
    const Angle reduced = reducedAngle(absolute);
    return sineInQuadrant(reduced.quadrant + offset, reduced.y, sinKernel, cosKernel);
}

// atan t for t in [0, 1], from a table of rows {A_i, p0, ..., p7} (tables.h): t = (i + d) / 32
// with i whole, found by rounding 32 t the way adding 1.5 * 2^52 does, so that d, |d| <= 1/2, is
// exact (32 t and i lie within a factor of 2, or i is 0), and atan t = A_i + d P_i(d), evaluated
// in pairs of terms to shorten the chain of roundings. The first row's bound holds from
// d = 2^-60; below, d p0 alone, p0 being 1/32 exactly, is within 2^-100 of atan(d / 32), and the
// other terms add less than 2^-60.
inline double atanOfUnit(double t) {
    const double scaled = t * 32;
    const double shifted = scaled + 0x1.8p52;
    const double d = scaled - (shifted - 0x1.8p52);
    const double* row = atanOf32nds + 9 * (static_cast<unsigned>(bitsOf(shifted)) & 63);
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double p = ((row[1] + d * row[2]) + d2 * (row[3] + d * row[4])) +
                     d4 * ((row[5] + d * row[6]) + d2 * (row[7] + d * row[8]));
    return row[0] + d * p;
}

// The angles of the point (x, y) below: base + sign atan q.
constexpr double angleBase[4] = {0, halfPi, pi, halfPi};
constexpr double angleSign[4] = {1, -1, -1, 1};

// The angle of the point (x, y), x and y positive and finite, or with left, of (-x, y): in [0, pi].
// The smaller of x and y over the larger, q, is within 2^-53 of itself, and so its arc tangent
// (whose relative change is at most q's); A_i + d P_i(d) adds the polynomial's 2^-53.4 (tables.h)
// and three roundings, its term d P_i(d) being at most 2^-6, no more than the angle when i > 0;
// and the angle's base, 0, pi/2 or pi, plus or minus that arc tangent adds two more, the base's
// rounding doubled (the angle is then at least pi/4). All told under 2^-49.8 of the angle.
inline double angleOf(double y, double x, bool left) {
    const bool steep = y > x;
    const int side = (steep ? 1 : 0) + (left ? 2 : 0);
    return angleBase[side] + angleSign[side] * atanOfUnit((steep ? x : y) / (steep ? y : x));
}

// The arc sine of a, 0 < a <= 1, as the angle of (sqrt((1 - a)(1 + a)), a), whose two factors and
// product are exact: the square root's rounding adds at most 2^-53 to the angle's error.
inline double arcSineOf(double a) {
    return angleOf(a, std::sqrt((1 - a) * (1 + a)), false);
}

// The arc cosine of x = +-a, 0 <= a <= 1, as the angle of (a, sqrt((1 - a)(1 + a))), or (-a, ...).
inline double arcCosineOf(double a, bool negative) {
    return angleOf(std::sqrt((1 - a) * (1 + a)), a, negative);
}

// log2 of a positive finite float, x = 2^e m with m in [1, 2) near c_j = 1 + j/32: m inverse_j
// (inverse_j, 1/c_j rounded to 29 bits) is exact, and so is r = m inverse_j - 1, |r| <= 2^-6 and a
// little; log2 x = e - log2(inverse_j) + log2(1 + r). Past sqrt 2 the table holds
// -log2(inverse_j) - 1 and e counts one more, so that e and the table's term never cancel: each is
// at most twice the logarithm, as is the polynomial's term. The error is then below 5 roundings of
// 2^-53 of the logarithm: one in the table, one in adding e, 2.3 in the polynomial, whose own
// error (2^-55.9, tables.h) is one of them, and one in the sum.
inline double log2OfPositive(float x) {
    const std::uint64_t bits = bitsOf(static_cast<double>(x));
    const std::uint64_t fraction = bits & 0xfffffffffffffull;
    const auto j = static_cast<unsigned>((fraction + (std::uint64_t{1} << 46)) >> 47);
    const int e = static_cast<int>(bits >> 52) - 1023 + (j > 13 ? 1 : 0);
    const double m = doubleFrom(fraction | 0x3ff0000000000000ull);
    const double r = m * inverseOf32nds[j] - 1;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double p =
        ((log2Small[0] + r * log2Small[1]) + r2 * (log2Small[2] + r * log2Small[3])) +
        r4 * ((log2Small[4] + r * log2Small[5]) + r2 * (log2Small[6] + r * log2Small[7]));
    return (e + log2Of32nds[j]) + r * p;
}

// 2^t for |t| <= 152: t = (32 e + i) / 32 + f with |f| <= 2^-6, found by rounding 32 t to a whole
// number the way adding 1.5 * 2^52 does, so that f is exact (32 t and the whole number lie within
// a factor of 2, or the number is 0). 2^t = 2^e 2^(i/32) 2^f, within 2^-52 of itself: the table's
// rounding, the polynomial's 2^-62.4 (tables.h), and its sum and the product's roundings.
inline double exp2Of(double t) {
    const double shifted = t * 32 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double f = (t * 32 - k) * 0x1p-5;
    const auto whole = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitsOf(shifted)));
    const double f2 = f * f;
    const double twoToF =
        1 + f * ((exp2Small[0] + f * exp2Small[1]) +
                 f2 * ((exp2Small[2] + f * exp2Small[3]) + f2 * (exp2Small[4] + f * exp2Small[5])));
    return (exp2Of32nds[whole & 31] * powerOfTwo(whole >> 5)) * twoToF;
}

}  // namespace maths
