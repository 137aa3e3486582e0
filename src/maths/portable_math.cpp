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

// The sine (offset 0), which is odd, or the cosine (offset 1), which is even.
float sineOrCosine(float x, int offset) {
    if (isNan(x)) return x + x;
    if (isInfinite(x)) {
        errno = EDOM;
        return quietNan;
    }
    const float absolute = std::fabs(x);
    const float result = correctlyRounded(
        sinOfAbsolute(absolute, offset), quickError,
        [&] { return accurateSinOfAbsolute(absolute, offset); }, accurateError, neverHalfway);
    return offset == 0 && isNegative(x) ? -result : result;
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
    return sineOrCosine(x, 0);
}

float portableCos(float x) {
    return sineOrCosine(x, 1);
}

float portableAsin(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
    const float result = correctlyRounded(
        angleOfQuadrant(a, std::sqrt((1 - a) * (1 + a))), quickError,
        [&] {
            return accurateAngleOfQuadrant({a, 0}, accurateCofactor(a));
        },
        accurateError, neverHalfway);
    return isNegative(x) ? -result : result;
}

float portableAcos(float x) {
    if (isNan(x) || std::fabs(x) > 1) return outsideArcDomain(x);
    const double a = std::fabs(x);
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
        result = static_cast<float>(isInfinite(x) ? (left ? 3 * quarterPi : quarterPi) : halfPi);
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
            [&] { return accurateExponential(accurateLog(ax) * Double2{y}); },
            scale * accurateError, [&](double halfway) { return exactPowerTie(ax, y, halfway); });
    }
    if (magnitude == 0 || isInfinite(magnitude)) errno = ERANGE;
    return x < 0 && odd ? -magnitude : magnitude;
}
