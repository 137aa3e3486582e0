// Payne and Hanek's reduction; see the header.
#include "maths/reduction.h"

namespace maths {
namespace {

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

}  // namespace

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

template Reduced<4> reduce<4>(float x);
template Reduced<6> reduce<6>(float x);

Angle reducedAngle(float x) {
    const Reduced<4> r = reduce<4>(x);
    const double fraction = fractionOf<double>(r) * halfPi;
    return {r.quadrant, r.negative ? -fraction : fraction};
}

}  // namespace maths
