// Single-precision sine, cosine, arc sine, arc cosine, arc tangent and power, correctly rounded;
// see the header. Each takes C's special cases first, then computes its value the quick way
// (kernels.h) and, where that leaves the rounding in doubt, the accurate way (accurate.h).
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

// The sine (Offset 0), which is odd, or the cosine (Offset 1), which is even.
template <int Offset>
float sineOrCosine(float x) {
    const float absolute = std::fabs(x);
    if (!(absolute < 0x1p19f)) {
        if (isNan(x)) return x + x;
        if (isInfinite(x)) {
            errno = EDOM;
            return quietNan;
        }
    }
    const float result = correctlyRounded(
        sinOfAbsolute(absolute, Offset), quickError,
        [&] { return accurateSinOfAbsolute(absolute, Offset); }, accurateError, neverHalfway);
    return Offset == 0 ? timesSignOf(x, result) : result;
}

// What the arc sine and arc cosine give outside their domain, [-1, 1]: a NaN, with EDOM unless x
// is a NaN already.
float outsideArcDomain(float x) {
    if (isNan(x)) return x + x;
    errno = EDOM;
    return quietNan;
}

}  // namespace

float portableSin(float x) {
    return sineOrCosine<0>(x);
}

float portableCos(float x) {
    return sineOrCosine<1>(x);
}

float portableAsin(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
    const float result = correctlyRounded(
        angleOf(a, std::sqrt((1 - a) * (1 + a)), false), quickError,
        [&] {
            return accurateAngleOfQuadrant({a, 0}, accurateCofactor(a));
        },
        accurateError, neverHalfway);
    return timesSignOf(x, result);
}

float portableAcos(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
    const bool left = isNegative(x);
    return correctlyRounded(
        angleOf(std::sqrt((1 - a) * (1 + a)), a, left), quickError,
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
