// Rounding to the nearest float, or knowing that it cannot be told: each function computes its
// value the quick way, in double, and rounds that when the rounding is sure; else, about once in
// a million calls, the accurate way, in double-double; and where even that cannot tell, the value
// is exactly halfway between two floats, which only the power has.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "maths/double_double.h"
#include "maths/floats.h"

namespace maths {

// The relative errors of the two ways, with a wide margin: the quick one's roundings and series
// make well under 2^-49, the accurate one's under 2^-100. A power's error grows with its
// logarithm, which it multiplies by y.
constexpr double quickError = 0x1p-46;
constexpr double accurateError = 0x1p-95;

// The float nearest to a positive double, and the points halfway to its neighbours, which are exact
// in double (a float has 24 bits), as is a double near one of them minus it.
struct Bracket {
    std::uint32_t bits;
    double below, above;
};

// A float's magnitude in double; 2^128 stands for the one past the largest float, so that the point
// halfway between the two is where rounding to the largest float ends.
inline double magnitudeOf(std::uint32_t bits) {
    return bits >= 0x7f800000u ? 0x1p128 : static_cast<double>(floatFrom(bits));
}

inline Bracket bracketOf(double positive) {
    const std::uint32_t bits = bitsOf(static_cast<float>(positive));
    return {bits, bits == 0 ? -HUGE_VAL : (magnitudeOf(bits - 1) + magnitudeOf(bits)) / 2,
            bits >= 0x7f800000u ? HUGE_VAL : (magnitudeOf(bits) + magnitudeOf(bits + 1)) / 2};
}

// The float nearest to a positive value hi + lo that is known to within error of it, in result; or
// false when a point halfway between two floats lies within the error, so that it cannot be told.
inline bool nearestFloat(double hi, double lo, double error, float& result) {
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

// Whether x^y, for positive finite x other than 1 and finite y, is exactly halfway, a point halfway
// between two floats.
bool exactPowerTie(float x, float y, double halfway);

// Sine, cosine and the inverse functions have no value halfway between two floats: halfway points
// are rational, and these functions' values at rational arguments other than 0 (and 1, for the arc
// cosine) are transcendental (Lindemann and Weierstrass's theorem).
constexpr auto neverHalfway = [](double) { return false; };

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

}  // namespace maths
