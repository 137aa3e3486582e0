// Single-precision sine, cosine, arc sine, arc cosine, arc tangent and power, correctly rounded;
// see the header. Each computes its value the quick way (kernels.h) and, where that leaves the
// rounding in doubt, the accurate way (accurate.h); C's special cases come first, on the long way.
#include "maths/portable_math.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "maths/accurate.h"
#include "maths/floats.h"
#include "maths/kernels.h"
#include "maths/rounding.h"

// A float expression evaluated in wider precision (x87) would round differently from one platform
// to another.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own types");

using namespace maths;

namespace {

// Each function takes its common arguments first, the quick way alone, and leaves every other
// argument, and every rounding the quick way leaves in doubt, to the long way: C's special cases,
// then the quick way again, and where that cannot tell, the accurate way. The long ways are calls
// of their own, so that the common path needs no stack frame.

// The sine (Offset 0), which is odd, or the cosine (Offset 1), which is even.
template <int Offset>
[[gnu::noinline]] float sineOrCosineTheLongWay(float x) {
    const float absolute = std::fabs(x);
    const bool negate = Offset == 0 && isNegative(x);
    const auto accurate = [&] {
        const Double2 value = accurateSinOfAbsolute(absolute, Offset);
        return negate ? -value : value;
    };
    // Below 2^-125, where the quick way's value would be subnormal, sin x rounds to x, its sign
    // kept, and cos x to 1, as they do below 2^-12: x^2/6 and x^2/2 are under a quarter of an ulp.
    if (absolute < 0x1p-125f) return Offset == 0 ? x : 1.0f;
    if (absolute < 0x1p19f) {
        return correctlyRounded(sinBelow2To19(x, Offset), quickError, accurate, accurateError,
                                neverHalfway);
    }
    if (isNan(x)) return x + x;
    if (isInfinite(x)) {
        errno = EDOM;
        return quietNan;
    }
    const double quick = sinOfLargeAbsolute(absolute, Offset);
    return correctlyRounded(negate ? -quick : quick, quickError, accurate, accurateError,
                            neverHalfway);
}

template <int Offset>
float sineOrCosine(float x) {
    // From 2^-125, above where sines turn subnormal, to below 2^19: the values are normal floats'
    // (the least, of sines and cosines near multiples of pi/2, over 2^-28).
    if ((bitsOf(x) & 0x7fffffffu) - 0x01000000u < 0x49000000u - 0x01000000u) {
        const double quick = sinBelow2To19(x, Offset);
        if (roundsSurelyNormal(quick, quickError)) return static_cast<float>(quick);
    }
    return sineOrCosineTheLongWay<Offset>(x);
}

// What the arc sine and arc cosine give outside their domain, [-1, 1]: a NaN, with EDOM unless x
// is a NaN already.
float outsideArcDomain(float x) {
    if (isNan(x)) return x + x;
    errno = EDOM;
    return quietNan;
}

[[gnu::noinline]] float arcSineTheLongWay(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
    const float result = correctlyRounded(
        arcSineOf(a), quickError,
        [&] {
            return accurateAngleOfQuadrant({a, 0}, accurateCofactor(a));
        },
        accurateError, neverHalfway);
    return timesSignOf(x, result);
}

[[gnu::noinline]] float arcCosineTheLongWay(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
    const bool left = isNegative(x);
    return correctlyRounded(
        arcCosineOf(a, left), quickError,
        [&] {
            const Double2 accurate = accurateAngleOfQuadrant(accurateCofactor(a), {a, 0});
            return left ? piD - accurate : accurate;
        },
        accurateError, neverHalfway);
}

[[gnu::noinline]] float arcTangentTheLongWay(float y, float x) {
    if (isNan(x) || isNan(y)) return x + y;
    const float ay = std::fabs(y);
    const float ax = std::fabs(x);
    const bool left = isNegative(x);
    float result;
    if (isInfinite(y)) {
        result = static_cast<float>(isInfinite(x) ? (left ? 3 * quarterPi : quarterPi) : halfPi);
    } else if (isInfinite(x) || ay == 0) {
        result = left ? static_cast<float>(pi) : 0.0f;
    } else if (ax == 0) {
        result = static_cast<float>(halfPi);
    } else {
        result = correctlyRounded(
            angleOf(ay, ax, left), quickError,
            [&] {
                const Double2 accurate = accurateAngleOfQuadrant({ay, 0}, {ax, 0});
                return left ? piD - accurate : accurate;
            },
            accurateError, neverHalfway);
    }
    return timesSignOf(y, result);
}

[[gnu::noinline]] float powerTheLongWay(float x, float y) {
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
    // x^y = 2^t, t = y log2 x, which the logarithm's error (5 roundings, kernels.h) and the
    // product's rounding leave within 5.5 2^-53 |t|; 2^t is then within ln 2 times that and 2^-52
    // of itself, below 2^-51 (|t| + 1), which the quick way's error allows for eight times over.
    const double t = y * log2OfPositive(ax);
    float magnitude;
    if (t > 129) {
        magnitude = infinity;
    } else if (t < -151) {
        magnitude = 0;
    } else {
        // Both ways' errors grow with t, which an error in the logarithm is multiplied into.
        const double scale = std::fabs(t) + 1;
        magnitude = correctlyRounded(
            exp2Of(t), scale * powQuickError,
            [&] { return accurateExponential(accurateLog(ax) * Double2{y}); },
            scale * accurateError, [&](double halfway) { return exactPowerTie(ax, y, halfway); });
    }
    if (magnitude == 0 || isInfinite(magnitude)) errno = ERANGE;
    return x < 0 && odd ? -magnitude : magnitude;
}

}  // namespace

float portableSin(float x) {
    return sineOrCosine<0>(x);
}

float portableCos(float x) {
    return sineOrCosine<1>(x);
}

float portableAsin(float x) {
    // From 2^-125 to 1, whose arc sines are normal floats'.
    const std::uint32_t magnitude = bitsOf(x) & 0x7fffffffu;
    if (magnitude - 0x01000000u <= 0x3f800000u - 0x01000000u) {
        const double quick = arcSineOf(floatFrom(magnitude));
        if (roundsSurelyNormal(quick, quickError)) {
            return timesSignOf(x, static_cast<float>(quick));
        }
    }
    return arcSineTheLongWay(x);
}

float portableAcos(float x) {
    // Up to 1, whose arc cosines are 0 or normal floats' (the least over 2^-12).
    const std::uint32_t magnitude = bitsOf(x) & 0x7fffffffu;
    if (magnitude <= 0x3f800000u) {
        const double quick = arcCosineOf(floatFrom(magnitude), isNegative(x));
        if (roundsSurelyNormal(quick, quickError)) return static_cast<float>(quick);
    }
    return arcCosineTheLongWay(x);
}

float portableAtan2(float y, float x) {
    // Both finite and not zero.
    const std::uint32_t magnitudeY = bitsOf(y) & 0x7fffffffu;
    const std::uint32_t magnitudeX = bitsOf(x) & 0x7fffffffu;
    if (magnitudeY - 1 < 0x7f7fffffu && magnitudeX - 1 < 0x7f7fffffu) {
        const double quick = angleOf(floatFrom(magnitudeY), floatFrom(magnitudeX), isNegative(x));
        if (roundsSurely(quick, quickError)) return timesSignOf(y, static_cast<float>(quick));
    }
    return arcTangentTheLongWay(y, x);
}

float portablePow(float x, float y) {
    // x positive and finite but not 1, y finite but not 0, and a value among the normal floats':
    // x^y = 2^t, within 2^-51 (|t| + 1) of itself (powerTheLongWay says why).
    const std::uint32_t xBits = bitsOf(x);
    if (xBits - 1 < 0x7f7fffffu && xBits != 0x3f800000u &&
        (bitsOf(y) & 0x7fffffffu) - 1 < 0x7f7fffffu) {
        const double t = y * log2OfPositive(x);
        if (t > -151 && t <= 129) {
            const double quick = exp2Of(t);
            if (roundsSurely(quick, (std::fabs(t) + 1) * powQuickError)) {
                const auto result = static_cast<float>(quick);
                if (!isInfinite(result)) return result;  // an overflow sets errno
            }
        }
    }
    return powerTheLongWay(x, y);
}
