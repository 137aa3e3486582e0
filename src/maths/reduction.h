// Payne and Hanek's reduction of a float argument of sine and cosine to a quadrant and an angle of
// at most pi/4, done in integers against as many bits of 2/pi as it needs, so that it is as exact
// for 1e38 as for 1.
#pragma once

#include <cstdint>

#include "maths/floats.h"

namespace maths {

// A finite x >= pi/4 as (quadrant + fraction) quarter turns modulo 4, with |fraction| <= 1/2: the
// fraction's magnitude in Limbs 32-bit limbs, the first holding its 30 bits from 2^-1 down, and
// its sign. Limbs 32-bit limbs of 2/pi go into it: 4 for the quick way, 6 for the accurate one.
template <int Limbs>
struct Reduced {
    int quadrant = 0;
    bool negative = false;
    std::uint32_t limbs[Limbs] = {};
};

template <int Limbs>
Reduced<Limbs> reduce(float x);

extern template Reduced<4> reduce<4>(float x);
extern template Reduced<6> reduce<6>(float x);

// The fraction's magnitude as a Number (double, or a double-double): each limb's part is exact,
// and they are summed from the smallest, each sum rounding once.
template <typename Number, int Limbs>
Number fractionOf(const Reduced<Limbs>& r) {
    Number fraction{};
    for (int i = Limbs - 1; i >= 0; --i) {
        fraction = fraction + Number{r.limbs[i] * powerOfTwo(-30 - 32 * i)};
    }
    return fraction;
}

// The quick way's reduction, with 128 bits of 2/pi: the quadrant, and the angle y = fraction *
// pi/2, |y| <= pi/4, rounded a few times to double.
struct Angle {
    int quadrant;
    double y;
};

Angle reducedAngle(float x);

// The sine of quadrant quarter turns plus y, |y| <= pi/4, from the sine and cosine on
// [-pi/4, pi/4]: in double for the quick way, in double-double for the accurate one.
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

}  // namespace maths
