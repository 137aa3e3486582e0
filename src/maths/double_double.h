// Double-double arithmetic: a value as hi + lo, |lo| at most half an ulp of hi, about 106 bits.
// The sum and product of two doubles are made exact with Knuth's and Dekker's algorithms, which
// need nothing but correctly rounded +, - and * of doubles (and no contraction into fused
// operations).
#pragma once

#include <cmath>

#include "maths/floats.h"

namespace maths {

struct Double2 {
    double hi;
    double lo = 0;
};

inline Double2 quickTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

inline Double2 twoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

inline Double2 twoProduct(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = splitter * a, cb = splitter * b;
    const double aHigh = ca - (ca - a), aLow = a - aHigh;
    const double bHigh = cb - (cb - b), bLow = b - bHigh;
    return {p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

inline Double2 operator+(Double2 a, Double2 b) {
    Double2 s = twoSum(a.hi, b.hi);
    const Double2 t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

inline Double2 operator-(Double2 a) {
    return {-a.hi, -a.lo};
}

inline Double2 operator-(Double2 a, Double2 b) {
    return a + -b;
}

inline Double2 operator*(Double2 a, Double2 b) {
    const Double2 p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline Double2 operator/(Double2 a, Double2 b) {
    const double q1 = a.hi / b.hi;
    const Double2 r1 = a - b * Double2{q1};
    const double q2 = r1.hi / b.hi;
    const Double2 r2 = r1 - b * Double2{q2};
    return quickTwoSum(q1, q2) + Double2{r2.hi / b.hi};
}

inline Double2 squareRoot(Double2 a) {
    const double root = std::sqrt(a.hi);
    const Double2 rest = a - twoProduct(root, root);
    return quickTwoSum(root, rest.hi / (2 * root));
}

// pi, pi/2 and ln 2 to about 106 bits: their doubles and what those leave.
constexpr Double2 piD = {pi, 0x1.1a62633145c07p-53};
constexpr Double2 halfPiD = {halfPi, 0x1.1a62633145c07p-54};
constexpr Double2 ln2D = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

}  // namespace maths
