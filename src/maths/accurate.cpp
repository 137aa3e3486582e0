// The accurate way; see the header. Its series are nested so that each step divides by whole
// numbers, which double-double arithmetic does to its full precision.
#include "maths/accurate.h"

#include <cstdint>

#include "maths/floats.h"
#include "maths/reduction.h"

namespace maths {
namespace {

// sin and cos of y, |y| <= pi/4 and a little: their Taylor series to the term in y^29 and y^28.
Double2 accurateSinKernel(Double2 y) {
    const Double2 z = y * y;
    Double2 sum = {1};
    for (int k = 14; k >= 1; --k) {
        sum = Double2{1} - (z * sum) / Double2{(2.0 * k) * (2.0 * k + 1)};
    }
    return y * sum;
}

Double2 accurateCosKernel(Double2 y) {
    const Double2 z = y * y;
    Double2 sum = {1};
    for (int k = 14; k >= 1; --k) {
        sum = Double2{1} - (z * sum) / Double2{(2.0 * k - 1) * (2.0 * k)};
    }
    return sum;
}

// atan t for 0 <= t <= 1, reduced as the quick way reduces it (atanInterval), and its series to
// the term in z^39.
Double2 accurateAtanOfUnit(Double2 t) {
    const Double2 root3 = squareRoot(Double2{3});
    const Double2 tangents[4] = {{0}, Double2{2} - root3, Double2{1} / root3, {1}};
    const int k = atanInterval(t.hi);
    const Double2 c = tangents[k];
    const Double2 z = (t - c) / (Double2{1} + t * c);
    const Double2 w = z * z;
    Double2 sum = Double2{1} / Double2{39};
    for (int n = 18; n >= 0; --n) sum = Double2{1} / Double2{2.0 * n + 1} - w * sum;
    return piD * Double2{static_cast<double>(k)} / Double2{12} + z * sum;
}

}  // namespace

// With 192 bits of 2/pi for the reduction.
Double2 accurateSinOfAbsolute(float absolute, int offset) {
    Double2 y = {absolute};
    int quadrant = 0;
    if (absolute > quarterPi) {
        const Reduced<6> r = reduce<6>(absolute);
        quadrant = r.quadrant;
        y = fractionOf<Double2>(r) * halfPiD;
        if (r.negative) y = -y;
    }
    return sineInQuadrant(quadrant + offset, y, accurateSinKernel, accurateCosKernel);
}

Double2 accurateAngleOfQuadrant(Double2 y, Double2 x) {
    return y.hi <= x.hi ? accurateAtanOfUnit(y / x) : halfPiD - accurateAtanOfUnit(x / y);
}

// Both factors and their product are exact.
Double2 accurateCofactor(double a) {
    return squareRoot(twoProduct(1 - a, 1 + a));
}

// As the quick way, x = 2^k m (logReduction), with the series of 2 atanh s to s^43.
Double2 accurateLog(float x) {
    int k = 0;
    const double m = logReduction(x, k);
    const Double2 s = Double2{m - 1} / Double2{m + 1};
    const Double2 w = s * s;
    Double2 sum = Double2{1} / Double2{43};
    for (int n = 20; n >= 0; --n) sum = Double2{1} / Double2{2.0 * n + 1} + w * sum;
    return ln2D * Double2{static_cast<double>(k)} + s * sum * Double2{2};
}

// t = k ln 2 + r, and e^r by its Taylor series to r^26.
Double2 accurateExponential(Double2 t) {
    const std::int64_t k = nearest(t.hi * inverseLn2);
    const Double2 r = t - ln2D * Double2{static_cast<double>(k)};
    Double2 sum = {1};
    for (int n = 26; n >= 1; --n) {
        sum = Double2{1} + (r * sum) / Double2{static_cast<double>(n)};
    }
    const double scale = powerOfTwo(static_cast<int>(k));
    return {sum.hi * scale, sum.lo * scale};
}

}  // namespace maths
