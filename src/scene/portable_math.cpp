// Single-precision sine, cosine, arc sine, arc cosine, arc tangent and power, evaluated in double
// precision with operations IEEE 754 defines to the bit; see the header.
#include "scene/portable_math.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

// A float expression evaluated in wider precision (x87) would round differently from one platform
// to another.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own types");

namespace {

std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float floatFrom(std::uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double doubleFrom(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

bool isNan(float x) {
    return (bitsOf(x) & 0x7fffffffu) > 0x7f800000u;
}

bool isInfinite(float x) {
    return (bitsOf(x) & 0x7fffffffu) == 0x7f800000u;
}

bool isNegative(float x) {
    return (bitsOf(x) >> 31) != 0;
}

// The processor's quiet NaN for every domain error: 0x7fc00000 on most, but a signalling NaN in
// MIPS's legacy encoding (mips64el's), which marks quiet ones the other way round. Like every
// constant here, it is a constant expression, set before any code runs: a shared library's
// constructor may call these functions (under the C library's names) before the program's own
// initialisers have run.
constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

constexpr double pi = 3.14159265358979323846264338327950288;
constexpr double halfPi = pi / 2;

// 2^k, for k in the normal range [-1022, 1023].
double powerOfTwo(int k) {
    return doubleFrom(static_cast<std::uint64_t>(k + 1023) << 52);
}

// Rounds to the nearest integer, halves away from zero; |x| < 2^62.
std::int64_t nearest(double x) {
    return static_cast<std::int64_t>(x < 0 ? x - 0.5 : x + 0.5);
}

// sin and cos on [-pi/4, pi/4]: Taylor series whose first omitted term is below 2^-62 of the
// result there.
double sinKernel(double y) {
    const double z = y * y;
    return y + y * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 +
                              z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                       z * (1.0 / 6227020800 +
                                                            z * (-1.0 / 1307674368000 +
                                                                 z * (1.0 / 355687428096000))))))));
}

double cosKernel(double y) {
    const double z = y * y;
    return 1 + z * (-1.0 / 2 +
                    z * (1.0 / 24 +
                         z * (-1.0 / 720 +
                              z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                      z * (1.0 / 479001600 +
                                                           z * (-1.0 / 87178291200 +
                                                                z * (1.0 / 20922789888000))))))));
}

// The bits of 2/pi = 0.A2F9836E 4E441529 ... in hexadecimal, enough for any float.
constexpr std::uint32_t twoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                           0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
                                           0xB7246E3A, 0x424DD2E0};

// The 32 bits of 2/pi from bit `first` on, bit 1 being the first after the binary point; bits
// before it are the integer part's zeros.
std::uint32_t twoOverPiWindow(int first) {
    const int offset = first - 1;
    if (offset <= -32) return 0;
    if (offset < 0) return twoOverPiBits[0] >> -offset;
    const std::uint64_t pair = static_cast<std::uint64_t>(twoOverPiBits[offset / 32]) << 32 |
                               twoOverPiBits[offset / 32 + 1];
    return static_cast<std::uint32_t>(pair >> (32 - offset % 32));
}

// A finite x >= pi/4 as (quadrant + fraction) quarter turns modulo 4, with |fraction| <= 1/2: the
// fraction's magnitude in Limbs 32-bit limbs, the first holding its 30 bits from 2^-1 down, and
// its sign. The reduction is done in integers against 32 * Limbs bits of 2/pi, so it is
// as exact for 1e38 as for 1 (Payne and Hanek's method).
template <int Limbs>
struct Reduced {
    int quadrant = 0;
    bool negative = false;
    std::uint32_t limbs[Limbs] = {};
};

template <int Limbs>
Reduced<Limbs> reduce(float x) {
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int exponent = static_cast<int>(bits >> 23) - 150;  // x = mantissa * 2^exponent
    // mantissa * (2^exponent * 2/pi modulo 4): bits of 2/pi weigh 2^1 and less, kept as limbs whose
    // lowest bit weighs 2^(2 - 32 * Limbs). Higher bits add whole multiples of 4.
    Reduced<Limbs> r;
    std::uint64_t carry = 0;
    for (int i = Limbs - 1; i >= 0; --i) {
        const std::uint64_t product =
            static_cast<std::uint64_t>(mantissa) * twoOverPiWindow(exponent - 1 + 32 * i) + carry;
        r.limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    r.quadrant = static_cast<int>(r.limbs[0] >> 30);
    r.limbs[0] &= 0x3fffffffu;
    // A fraction of a half or more belongs to the next quadrant, as the fraction minus 1.
    if (r.limbs[0] >= 0x20000000u) {
        r.negative = true;
        r.quadrant = (r.quadrant + 1) & 3;
        std::uint64_t borrow = 1;
        for (int i = Limbs - 1; i >= 0; --i) {
            const std::uint64_t negated = static_cast<std::uint64_t>(~r.limbs[i]) + borrow;
            r.limbs[i] = static_cast<std::uint32_t>(negated);
            borrow = negated >> 32;
        }
        r.limbs[0] &= 0x3fffffffu;
    }
    return r;
}

// The angle of a reduced argument, y = fraction * pi/2 with |y| <= pi/4; see quadrant.
double reduce(float x, int& quadrant) {
    const Reduced<4> r = reduce<4>(x);
    quadrant = r.quadrant;
    // Every term is exact; their sum and the product with pi/2 round a few times to double.
    const double fraction = ((r.limbs[3] * powerOfTwo(-126) + r.limbs[2] * powerOfTwo(-94)) +
                             r.limbs[1] * powerOfTwo(-62)) +
                            r.limbs[0] * powerOfTwo(-30);
    return r.negative ? -fraction * halfPi : fraction * halfPi;
}

// The sine of quadrant quarter turns plus y, |y| <= pi/4, from the sine and cosine on
// [-pi/4, pi/4]: in double, or in double-double for the accurate way.
template <typename Number>
Number sineInQuadrant(int quadrant, Number y, Number (*sine)(Number), Number (*cosine)(Number)) {
    switch (quadrant & 3) {
        case 0:
            return sine(y);
        case 1:
            return cosine(y);
        case 2:
            return -sine(y);
        default:
            return -cosine(y);
    }
}

// The sine (offset 0) or cosine (offset 1) of |x|.
double sinOfAbsolute(float absolute, int offset) {
    if (absolute <= 0.785398163397448) {
        return offset == 0 ? sinKernel(absolute) : cosKernel(absolute);
    }
    int quadrant = 0;
    const double y = reduce(absolute, quadrant);
    return sineInQuadrant(quadrant + offset, y, sinKernel, cosKernel);
}

// atan on [-0.1317, 0.1317] (tan 7.5 degrees): the Taylor series to its term in z^21.
double atanSeries(double z) {
    const double w = z * z;
    return z + z * w *
                   (-1.0 / 3 +
                    w * (1.0 / 5 +
                         w * (-1.0 / 7 +
                              w * (1.0 / 9 +
                                   w * (-1.0 / 11 +
                                        w * (1.0 / 13 +
                                             w * (-1.0 / 15 +
                                                  w * (1.0 / 17 +
                                                       w * (-1.0 / 19 + w * (1.0 / 21))))))))));
}

// atan on [0, 1]: atan t = atan c + atan((t - c) / (1 + t c)) about the nearest c of tan 0,
// tan 15, tan 30 and tan 45 degrees, which leaves the series an argument within tan 7.5 degrees.
double atanOfUnit(double t) {
    // 0, 2 - sqrt 3 and 1 / sqrt 3 rounded from sqrt 3 in double, and 1.
    constexpr double tangents[4] = {0, 0x1.126145e9ecd58p-2, 0x1.279a74590331dp-1, 1};
    const int k = t <= 0.1317 ? 0 : t <= 0.4142 ? 1 : t <= 0.7673 ? 2 : 3;
    const double c = tangents[k];
    return k * (pi / 12) + atanSeries((t - c) / (1 + t * c));
}

// The angle of the point (x, y) with x, y >= 0, not both 0.
double angleOfQuadrant(double y, double x) {
    return y <= x ? atanOfUnit(y / x) : halfPi - atanOfUnit(x / y);
}

// ln 2 in two parts: k * ln2High is exact for |k| < 2^21.
constexpr double ln2High = 2977044471.0 / 4294967296.0;
constexpr double ln2Low = 1.90821492927058781614426568075500134e-10;

// The natural logarithm of a positive finite x: x = 2^k m with m in [sqrt(1/2), sqrt(2)], and
// ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.1716, by its series to s^23.
double logOfPositive(float x) {
    const std::uint64_t bits = bitsOf(static_cast<double>(x));
    int k = static_cast<int>(bits >> 52) - 1023;
    double m = doubleFrom((bits & 0xfffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    const double s = (m - 1) / (m + 1);
    const double w = s * s;
    const double lnM =
        2 *
        (s + s * w *
                 (1.0 / 3 +
                  w * (1.0 / 5 +
                       w * (1.0 / 7 +
                            w * (1.0 / 9 +
                                 w * (1.0 / 11 +
                                      w * (1.0 / 13 +
                                           w * (1.0 / 15 +
                                                w * (1.0 / 17 +
                                                     w * (1.0 / 19 +
                                                          w * (1.0 / 21 + w * (1.0 / 23))))))))))));
    return k * ln2High + (lnM + k * ln2Low);
}

// e^t for |t| <= 110: t = k ln 2 + r with |r| <= ln 2 / 2, and e^r by its Taylor series to r^14.
double exponential(double t) {
    const std::int64_t k = nearest(t * 1.44269504088896340735992468100189214);
    const double r = (t - k * ln2High) - k * ln2Low;
    const double expR =
        1 +
        r * (1 +
             r * (1.0 / 2 +
                  r * (1.0 / 6 +
                       r * (1.0 / 24 +
                            r * (1.0 / 120 +
                                 r * (1.0 / 720 +
                                      r * (1.0 / 5040 +
                                           r * (1.0 / 40320 +
                                                r * (1.0 / 362880 +
                                                     r * (1.0 / 3628800 +
                                                          r * (1.0 / 39916800 +
                                                               r * (1.0 / 479001600 +
                                                                    r * (1.0 / 6227020800 +
                                                                         r / 87178291200)))))))))))));
    return expR * powerOfTwo(static_cast<int>(k));
}

// --- Rounding to the nearest float, or knowing that it cannot be told ---------------------

// A float's magnitude in double; 2^128 stands for the one past the largest float, so that the point
// halfway between the two is where rounding to the largest float ends.
double magnitudeOf(std::uint32_t bits) {
    return bits >= 0x7f800000u ? 0x1p128 : static_cast<double>(floatFrom(bits));
}

// The float nearest to a positive double, and the points halfway to its neighbours, which are exact
// in double (a float has 24 bits), as is a double near one of them minus it.
struct Bracket {
    std::uint32_t bits;
    double below, above;
};

Bracket bracketOf(double positive) {
    const std::uint32_t bits = bitsOf(static_cast<float>(positive));
    return {bits, bits == 0 ? -HUGE_VAL : (magnitudeOf(bits - 1) + magnitudeOf(bits)) / 2,
            bits >= 0x7f800000u ? HUGE_VAL : (magnitudeOf(bits) + magnitudeOf(bits + 1)) / 2};
}

// The float nearest to a positive value hi + lo that is known to within error of it, in result; or
// false when a point halfway between two floats lies within the error, so that it cannot be told.
bool nearestFloat(double hi, double lo, double error, float& result) {
    const Bracket b = bracketOf(hi);
    const double overBelow = (hi - b.below) + lo;
    const double underAbove = (b.above - hi) - lo;
    if (overBelow > error && underAbove > error) {
        result = floatFrom(b.bits);
    } else if (overBelow < -error) {
        result = floatFrom(b.bits - 1);
    } else if (underAbove < -error) {
        result = floatFrom(b.bits + 1);
    } else {
        return false;
    }
    return true;
}

// --- Double-double arithmetic: a value as hi + lo, |lo| at most half an ulp of hi ----------
//
// Rarely, a result computed in double lies too near a point halfway between two floats for its
// rounding to be sure. The function then computes it again with about 100 bits, enough to decide
// every case but a result exactly halfway, which only the power has (see exactPowerTie). The sum
// and product of two doubles are made exact with Knuth's and Dekker's algorithms, which need
// nothing but correctly rounded +, - and * of doubles (and no contraction into fused operations).

struct Double2 {
    double hi, lo;
};

Double2 quickTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

Double2 twoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

Double2 twoProduct(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = splitter * a, cb = splitter * b;
    const double aHigh = ca - (ca - a), aLow = a - aHigh;
    const double bHigh = cb - (cb - b), bLow = b - bHigh;
    return {p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

Double2 operator+(Double2 a, Double2 b) {
    Double2 s = twoSum(a.hi, b.hi);
    const Double2 t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

Double2 operator-(Double2 a) {
    return {-a.hi, -a.lo};
}

Double2 operator-(Double2 a, Double2 b) {
    return a + -b;
}

Double2 operator*(Double2 a, Double2 b) {
    const Double2 p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Double2 operator/(Double2 a, Double2 b) {
    const double q1 = a.hi / b.hi;
    const Double2 r1 = a - b * Double2{q1, 0};
    const double q2 = r1.hi / b.hi;
    const Double2 r2 = r1 - b * Double2{q2, 0};
    return quickTwoSum(q1, q2) + Double2{r2.hi / b.hi, 0};
}

Double2 squareRoot(Double2 a) {
    const double root = std::sqrt(a.hi);
    const Double2 rest = a - twoProduct(root, root);
    return quickTwoSum(root, rest.hi / (2 * root));
}

Double2 times(Double2 a, double b) {
    return a * Double2{b, 0};
}

constexpr Double2 piD = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Double2 halfPiD = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr Double2 ln2D = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// The relative errors of the two ways, with a wide margin: the double one's roundings and series
// make well under 2^-49, the double-double one's under 2^-100. A power's error grows with its
// logarithm, which it multiplies by y.
constexpr double quickError = 0x1p-46;
constexpr double accurateError = 0x1p-95;

// sin and cos of y, |y| <= pi/4 and a little: their Taylor series to the term in y^29 and y^28,
// nested so that each step divides by whole numbers.
Double2 accurateSinKernel(Double2 y) {
    const Double2 z = y * y;
    Double2 sum = {1, 0};
    for (int k = 14; k >= 1; --k) {
        sum = Double2{1, 0} - (z * sum) / Double2{(2.0 * k) * (2.0 * k + 1), 0};
    }
    return y * sum;
}

Double2 accurateCosKernel(Double2 y) {
    const Double2 z = y * y;
    Double2 sum = {1, 0};
    for (int k = 14; k >= 1; --k) {
        sum = Double2{1, 0} - (z * sum) / Double2{(2.0 * k - 1) * (2.0 * k), 0};
    }
    return sum;
}

// The sine (offset 0) or cosine (offset 1) of |x|, with 192 bits of 2/pi for the reduction.
Double2 accurateSinOfAbsolute(float absolute, int offset) {
    Double2 y = {absolute, 0};
    int quadrant = 0;
    if (absolute > 0.785398163397448) {
        const Reduced<6> r = reduce<6>(absolute);
        quadrant = r.quadrant;
        Double2 fraction = {0, 0};
        for (int i = 5; i >= 0; --i) {
            fraction = fraction + Double2{r.limbs[i] * powerOfTwo(-30 - 32 * i), 0};
        }
        y = fraction * halfPiD;
        if (r.negative) y = -y;
    }
    return sineInQuadrant(quadrant + offset, y, accurateSinKernel, accurateCosKernel);
}

// atan t for 0 <= t <= 1, reduced as atanOfUnit reduces it, and its series to the term in z^39.
Double2 accurateAtanOfUnit(Double2 t) {
    const Double2 three = {3, 0};
    const Double2 root3 = squareRoot(three);
    const Double2 tangents[4] = {{0, 0}, Double2{2, 0} - root3, Double2{1, 0} / root3, {1, 0}};
    const int k = t.hi <= 0.1317 ? 0 : t.hi <= 0.4142 ? 1 : t.hi <= 0.7673 ? 2 : 3;
    const Double2 c = tangents[k];
    const Double2 z = (t - c) / (Double2{1, 0} + t * c);
    const Double2 w = z * z;
    Double2 sum = Double2{1, 0} / Double2{39, 0};
    for (int n = 18; n >= 0; --n) sum = Double2{1, 0} / Double2{2.0 * n + 1, 0} - w * sum;
    return times(piD, k) / Double2{12, 0} + z * sum;
}

// The angle of (x, y), x, y >= 0, not both 0.
Double2 accurateAngleOfQuadrant(Double2 y, Double2 x) {
    return y.hi <= x.hi ? accurateAtanOfUnit(y / x) : halfPiD - accurateAtanOfUnit(x / y);
}

// sqrt((1 - a)(1 + a)) for 0 <= a <= 1: both factors and their product are exact.
Double2 accurateCofactor(double a) {
    return squareRoot(twoProduct(1 - a, 1 + a));
}

// ln x for a positive finite float, as logOfPositive, with the series to s^43.
Double2 accurateLog(float x) {
    const std::uint64_t bits = bitsOf(static_cast<double>(x));
    int k = static_cast<int>(bits >> 52) - 1023;
    double m = doubleFrom((bits & 0xfffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    const Double2 s = Double2{m - 1, 0} / Double2{m + 1, 0};
    const Double2 w = s * s;
    Double2 sum = Double2{1, 0} / Double2{43, 0};
    for (int n = 20; n >= 0; --n) sum = Double2{1, 0} / Double2{2.0 * n + 1, 0} + w * sum;
    return times(ln2D, k) + times(s * sum, 2);
}

// e^t for |t| <= 110: t = k ln 2 + r, and e^r by its Taylor series to r^26, nested.
Double2 accurateExponential(Double2 t) {
    const std::int64_t k = nearest(t.hi * 1.44269504088896340735992468100189214);
    const Double2 r = t - times(ln2D, static_cast<double>(k));
    Double2 sum = {1, 0};
    for (int n = 26; n >= 1; --n) {
        sum = Double2{1, 0} + (r * sum) / Double2{static_cast<double>(n), 0};
    }
    const double scale = powerOfTwo(static_cast<int>(k));
    return {sum.hi * scale, sum.lo * scale};
}

// --- Exact halves of the power ------------------------------------------------------------

// A positive finite double as odd * 2^exponent.
struct Dyadic {
    std::uint64_t odd;
    int exponent;
};

Dyadic dyadicOf(double x) {
    const std::uint64_t bits = bitsOf(x);
    Dyadic d = {(bits & 0xfffffffffffffull) | 0x10000000000000ull,
                static_cast<int>(bits >> 52) - 1075};
    while ((d.odd & 1) == 0) {
        d.odd >>= 1;
        ++d.exponent;
    }
    return d;
}

// Whether x^y, for positive finite x other than 1 and finite y, is exactly halfway, a point halfway
// between two floats. Write x = X 2^a and halfway = M 2^s with X and M odd, and |y| = Y / 2^k with
// Y whole (odd when k > 0). For y > 0, x^y = halfway exactly when X is the 2^k-th power of some Z
// with Z^Y = M, and a Y = s 2^k; for y < 0, when X = M = 1 and -a Y = s 2^k. With X of 24 bits,
// Z > 1 means k <= 3, and Z^Y = M < 2^25 means Y <= 15; X = 1 means x = 2^a with a != 0,
// |a| < 150, so 2^k divides a and |y| <= 150. No other y can make x^y halfway.
bool exactPowerTie(float x, float y, double halfway) {
    if (!(std::fabs(y) <= 150)) return false;
    const Dyadic base = dyadicOf(x);
    const Dyadic tie = dyadicOf(halfway);
    const Dyadic magnitude = dyadicOf(std::fabs(y));
    const int k = magnitude.exponent < 0 ? -magnitude.exponent : 0;
    if (k > 7) return false;
    const std::int64_t Y = static_cast<std::int64_t>(magnitude.odd)
                           << (k > 0 ? 0 : magnitude.exponent);
    const std::int64_t a = base.exponent;
    const std::int64_t s = tie.exponent;
    if ((y < 0 ? -a * Y : a * Y) != s * (std::int64_t{1} << k)) return false;
    if (y < 0) return base.odd == 1 && tie.odd == 1;
    std::uint64_t z = base.odd;
    for (int i = 0; i < k && z > 1; ++i) {
        const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(z)));
        if (root * root != z) return false;
        z = root;
    }
    std::uint64_t power = 1;  // z^Y, until it passes M
    for (std::int64_t i = 0; i < Y && power <= tie.odd; ++i) power *= z;
    return power == tie.odd;
}

// --- Both ways together -------------------------------------------------------------------

// The float nearest to a value of either sign: from quick, a double within quickError of it
// (relative), when that tells; else from accurate(), a Double2 within accurateError; and where even
// that cannot tell, the value is halfway between two floats exactly when isHalfway says so, and
// rounds to the even one.
template <typename Accurate, typename IsHalfway>
float correctlyRounded(double quick, double quickError, Accurate accurate, double accurateError,
                       IsHalfway isHalfway) {
    const double magnitude = std::fabs(quick);
    if (magnitude >= 0x1p-126 && magnitude < 0x1p128) {
        // A normal float keeps 23 of a double's 52 fraction bits. The 29 it drops, read as a whole
        // number, are 2^28 at the point halfway, and a relative error e moves them by at most
        // e 2^53: farther from 2^28 than that, quick rounds as the value does.
        const auto dropped = static_cast<std::int64_t>(bitsOf(magnitude) & 0x1fffffffu);
        if (std::llabs(dropped - 0x10000000) > quickError * 0x1p53 + 1) {
            return static_cast<float>(quick);
        }
    }
    float result;
    if (nearestFloat(magnitude, 0, magnitude * quickError, result)) {
        return quick < 0 ? -result : result;
    }
    const Double2 value = accurate();
    const bool negative = value.hi < 0;
    const double hi = std::fabs(value.hi);
    const double lo = negative ? -value.lo : value.lo;
    if (!nearestFloat(hi, lo, hi * accurateError, result)) {
        // Within accurateError of a point halfway: the floats either side of it are lower and the
        // next.
        const Bracket b = bracketOf(hi);
        const bool nearBelow = std::fabs((hi - b.below) + lo) <= hi * accurateError;
        const double halfway = nearBelow ? b.below : b.above;
        const std::uint32_t lower = nearBelow ? b.bits - 1 : b.bits;
        if (isHalfway(halfway)) {
            result = floatFrom((lower & 1) != 0 ? lower + 1 : lower);
        } else {
            result = floatFrom((hi - halfway) + lo < 0 ? lower : lower + 1);
        }
    }
    return negative ? -result : result;
}

// Sine, cosine and the inverse functions have no value halfway between two floats: halfway points
// are rational, and these functions' values at rational arguments other than 0 (and 1, for the arc
// cosine) are transcendental (Lindemann and Weierstrass's theorem).
constexpr auto neverHalfway = [](double) { return false; };

}  // namespace

float portableSin(float x) {
    if (isNan(x)) return x + x;
    if (isInfinite(x)) {
        errno = EDOM;
        return quietNan;
    }
    const float absolute = std::fabs(x);
    const float result = correctlyRounded(
        sinOfAbsolute(absolute, 0), quickError, [&] { return accurateSinOfAbsolute(absolute, 0); },
        accurateError, neverHalfway);
    return isNegative(x) ? -result : result;
}

float portableCos(float x) {
    if (isNan(x)) return x + x;
    if (isInfinite(x)) {
        errno = EDOM;
        return quietNan;
    }
    const float absolute = std::fabs(x);
    return correctlyRounded(
        sinOfAbsolute(absolute, 1), quickError, [&] { return accurateSinOfAbsolute(absolute, 1); },
        accurateError, neverHalfway);
}

float portableAsin(float x) {
    if (isNan(x)) return x + x;
    const double a = std::fabs(x);
    if (a > 1) {
        errno = EDOM;
        return quietNan;
    }
    const float result = correctlyRounded(
        angleOfQuadrant(a, std::sqrt((1 - a) * (1 + a))), quickError,
        [&] {
            return accurateAngleOfQuadrant({a, 0}, accurateCofactor(a));
        },
        accurateError, neverHalfway);
    return isNegative(x) ? -result : result;
}

float portableAcos(float x) {
    if (isNan(x)) return x + x;
    const double a = std::fabs(x);
    if (a > 1) {
        errno = EDOM;
        return quietNan;
    }
    const bool left = isNegative(x);
    const double angle = angleOfQuadrant(std::sqrt((1 - a) * (1 + a)), a);
    return correctlyRounded(
        left ? pi - angle : angle, quickError,
        [&] {
            const Double2 accurate = accurateAngleOfQuadrant(accurateCofactor(a), {a, 0});
            return left ? piD - accurate : accurate;
        },
        accurateError, neverHalfway);
}

float portableAtan2(float y, float x) {
    if (isNan(x) || isNan(y)) return x + y;
    const double ay = std::fabs(y);
    const double ax = std::fabs(x);
    const bool left = isNegative(x);
    float result;
    if (isInfinite(y)) {
        result = static_cast<float>(isInfinite(x) ? (left ? 3 * pi / 4 : pi / 4) : halfPi);
    } else if (isInfinite(x) || ay == 0) {
        result = left ? static_cast<float>(pi) : 0.0f;
    } else if (ax == 0) {
        result = static_cast<float>(halfPi);
    } else {
        const double angle = angleOfQuadrant(ay, ax);
        result = correctlyRounded(
            left ? pi - angle : angle, quickError,
            [&] {
                const Double2 accurate = accurateAngleOfQuadrant({ay, 0}, {ax, 0});
                return left ? piD - accurate : accurate;
            },
            accurateError, neverHalfway);
    }
    return isNegative(y) ? -result : result;
}

float portablePow(float x, float y) {
    // The special cases of C's pow, in the order C gives them precedence.
    if (y == 0 || x == 1) return 1;
    if (isNan(x) || isNan(y)) return x + y;
    const float ay = std::fabs(y);
    const bool integer =
        ay >= 16777216.0f || static_cast<float>(static_cast<std::int32_t>(ay)) == ay;
    const bool odd = ay < 16777216.0f && integer && (static_cast<std::int32_t>(ay) & 1) != 0;
    if (x == 0) {
        if (y < 0) {
            errno = ERANGE;  // a pole
            return odd ? (isNegative(x) ? -infinity : infinity) : infinity;
        }
        return odd ? x : 0.0f;
    }
    if (isInfinite(y)) {
        const float ax = std::fabs(x);
        if (ax == 1) return 1;
        return (ax < 1) == (y < 0) ? infinity : 0.0f;
    }
    if (isInfinite(x)) {
        const float magnitude = y < 0 ? 0.0f : infinity;
        return isNegative(x) && odd ? -magnitude : magnitude;
    }
    if (x < 0 && !integer) {
        errno = EDOM;
        return quietNan;
    }

    const float ax = std::fabs(x);
    const double t = y * logOfPositive(ax);
    float magnitude;
    if (t > 100) {
        magnitude = infinity;
    } else if (t < -110) {
        magnitude = 0;
    } else {
        // Both ways' errors grow with t, which an error in the logarithm is multiplied into.
        const double scale = std::fabs(t) + 1;
        magnitude = correctlyRounded(
            exponential(t), scale * quickError,
            [&] { return accurateExponential(times(accurateLog(ax), y)); }, scale * accurateError,
            [&](double halfway) { return exactPowerTie(ax, y, halfway); });
    }
    if (magnitude == 0 || isInfinite(magnitude)) errno = ERANGE;
    return x < 0 && odd ? -magnitude : magnitude;
}
