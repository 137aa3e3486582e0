// Single-precision sine, cosine, arc sine, arc cosine, arc tangent and power, evaluated in double
// precision with operations IEEE 754 defines to the bit; see the header.
#include "scene/portable_math.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// One NaN for every domain error, whatever the processor's default NaN.
const float quietNan = floatFrom(0x7fc00000u);
const float infinity = floatFrom(0x7f800000u);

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

// Writes a finite x >= pi/4 as (quadrant + y / (pi/2)) turns of pi/2, modulo 4, with
// |y| <= pi/4, and returns y. The reduction is done in integers against 128 bits of 2/pi, so it
// is as exact for 1e38 as for 1 (Payne and Hanek's method).
double reduce(float x, int& quadrant) {
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int exponent = static_cast<int>(bits >> 23) - 150;  // x = mantissa * 2^exponent
    // mantissa * (2^exponent * 2/pi modulo 4): bits of 2/pi weigh 2^1 and less, kept as four limbs
    // whose lowest bit weighs 2^-126. Higher bits add whole multiples of 4.
    std::uint32_t limbs[4];
    std::uint64_t carry = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t product =
            static_cast<std::uint64_t>(mantissa) * twoOverPiWindow(exponent - 1 + 32 * i) + carry;
        limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    quadrant = static_cast<int>(limbs[0] >> 30);
    limbs[0] &= 0x3fffffffu;
    // A fraction of a half or more belongs to the next quadrant, as the fraction minus 1.
    const bool below = limbs[0] >= 0x20000000u;
    if (below) {
        quadrant = (quadrant + 1) & 3;
        std::uint64_t borrow = 1;
        for (int i = 3; i >= 0; --i) {
            const std::uint64_t negated = static_cast<std::uint64_t>(~limbs[i]) + borrow;
            limbs[i] = static_cast<std::uint32_t>(negated);
            borrow = negated >> 32;
        }
        limbs[0] &= 0x3fffffffu;
    }
    // Every term is exact; their sum and the product with pi/2 round a few times to double.
    const double fraction =
        ((limbs[3] * powerOfTwo(-126) + limbs[2] * powerOfTwo(-94)) + limbs[1] * powerOfTwo(-62)) +
        limbs[0] * powerOfTwo(-30);
    return below ? -fraction * halfPi : fraction * halfPi;
}

// The sine (offset 0) or cosine (offset 1) of |x|.
double sinOfAbsolute(float absolute, int offset) {
    if (absolute <= 0.785398163397448) {
        return offset == 0 ? sinKernel(absolute) : cosKernel(absolute);
    }
    int quadrant = 0;
    const double y = reduce(absolute, quadrant);
    switch ((quadrant + offset) & 3) {
        case 0:
            return sinKernel(y);
        case 1:
            return cosKernel(y);
        case 2:
            return -sinKernel(y);
        default:
            return -cosKernel(y);
    }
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
    static const double tangents[4] = {0, 2 - std::sqrt(3.0), 1 / std::sqrt(3.0), 1};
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

}  // namespace

float portableSin(float x) {
    if (isNan(x)) return x + x;
    if (isInfinite(x)) return quietNan;
    const float result = static_cast<float>(sinOfAbsolute(std::fabs(x), 0));
    return isNegative(x) ? -result : result;
}

float portableCos(float x) {
    if (isNan(x)) return x + x;
    if (isInfinite(x)) return quietNan;
    return static_cast<float>(sinOfAbsolute(std::fabs(x), 1));
}

float portableAsin(float x) {
    if (isNan(x)) return x + x;
    const double a = std::fabs(x);
    if (a > 1) return quietNan;
    const float result = static_cast<float>(angleOfQuadrant(a, std::sqrt((1 - a) * (1 + a))));
    return isNegative(x) ? -result : result;
}

float portableAcos(float x) {
    if (isNan(x)) return x + x;
    const double a = std::fabs(x);
    if (a > 1) return quietNan;
    const double angle = angleOfQuadrant(std::sqrt((1 - a) * (1 + a)), a);
    return static_cast<float>(isNegative(x) ? pi - angle : angle);
}

float portableAtan2(float y, float x) {
    if (isNan(x) || isNan(y)) return x + y;
    const double ay = std::fabs(y);
    const double ax = std::fabs(x);
    const bool left = isNegative(x);
    double angle;
    if (isInfinite(y)) {
        angle = isInfinite(x) ? (left ? 3 * pi / 4 : pi / 4) : halfPi;
    } else if (isInfinite(x) || ay == 0) {
        angle = left ? pi : 0;
    } else if (ax == 0) {
        angle = halfPi;
    } else {
        angle = angleOfQuadrant(ay, ax);
        if (left) angle = pi - angle;
    }
    const float result = static_cast<float>(angle);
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
        if (y < 0) return odd ? (isNegative(x) ? -infinity : infinity) : infinity;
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
    if (x < 0 && !integer) return quietNan;

    const double t = y * logOfPositive(std::fabs(x));
    float magnitude;
    if (t > 100) {
        magnitude = infinity;
    } else if (t < -110) {
        magnitude = 0;
    } else {
        magnitude = static_cast<float>(exponential(t));
    }
    return x < 0 && odd ? -magnitude : magnitude;
}
