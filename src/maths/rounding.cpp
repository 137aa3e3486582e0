// The power's exact halves; see the header.
#include "maths/rounding.h"

namespace maths {
namespace {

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

}  // namespace

// Write x = X 2^a and halfway = M 2^s with X and M odd, and |y| = Y / 2^k with Y whole (odd when
// k > 0). For y > 0, x^y = halfway exactly when X is the 2^k-th power of some Z with Z^Y = M, and
// a Y = s 2^k; for y < 0, when X = M = 1 and -a Y = s 2^k. With X of 24 bits, Z > 1 means k <= 3,
// and Z^Y = M < 2^25 means Y <= 15; X = 1 means x = 2^a with a != 0, |a| < 150, so 2^k divides a
// and |y| <= 150. No other y can make x^y halfway.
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

}  // namespace maths
