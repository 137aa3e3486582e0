// The portable maths functions against MPFR's correctly rounded results: within 1 ulp over the
// floats that matter, of both signs, and C's special cases exactly.
// The sweeps take every STRIDE-th float of their range (by default about a 250th);
// ZOVORE1_MATH_STRIDE=1 takes every one.
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "scene/portable_math.h"

namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrFunction2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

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

// Floats in order as integers: neighbours differ by 1, +0 and -0 are both 0.
std::int64_t ordinal(float x) {
    const std::uint32_t bits = bitsOf(x);
    const std::int64_t magnitude = bits & 0x7fffffffu;
    return bits >> 31 ? -magnitude : magnitude;
}

// How many floats apart two results are; NaN is 0 from NaN and far from anything else.
std::int64_t ulpsApart(float a, float b) {
    if (a != a || b != b) return a != a && b != b ? 0 : std::numeric_limits<std::int64_t>::max();
    const std::int64_t d = ordinal(a) - ordinal(b);
    return d < 0 ? -d : d;
}

// MPFR set up as binary32: 24 bits, its exponent range and subnormals.
class Binary32 {
public:
    Binary32() {
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_inits2(24, a, b, result, static_cast<mpfr_ptr>(nullptr));
    }
    ~Binary32() {
        mpfr_clears(a, b, result, static_cast<mpfr_ptr>(nullptr));
    }
    float operator()(MpfrFunction f, float x) {
        mpfr_set_flt(a, x, MPFR_RNDN);
        return rounded(f(result, a, MPFR_RNDN));
    }
    float operator()(MpfrFunction2 f, float x, float y) {
        mpfr_set_flt(a, x, MPFR_RNDN);
        mpfr_set_flt(b, y, MPFR_RNDN);
        return rounded(f(result, a, b, MPFR_RNDN));
    }

private:
    float rounded(int ternary) {
        ternary = mpfr_check_range(result, ternary, MPFR_RNDN);
        mpfr_subnormalize(result, ternary, MPFR_RNDN);
        return mpfr_get_flt(result, MPFR_RNDN);
    }
    mpfr_t a, b, result;
};

// Every argument (ZOVORE1_MATH_STRIDE=1) makes the pairs' sweeps denser too.
bool everyArgument() {
    const char* text = std::getenv("ZOVORE1_MATH_STRIDE");
    return text != nullptr && std::strcmp(text, "1") == 0;
}

std::uint32_t stride(std::uint32_t usual) {
    const char* text = std::getenv("ZOVORE1_MATH_STRIDE");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::uint32_t>(value) : usual;
}

// Compares one function with MPFR over every step-th positive float from first to last (as bit
// patterns) and over their negatives, and reports how many it checked and rounded correctly.
struct Sweep {
    long checked = 0, correctlyRounded = 0;
    std::int64_t worst = 0;
    float worstAt = 0;

    void check(float x, float seen, float exact) {
        const std::int64_t apart = ulpsApart(seen, exact);
        ++checked;
        if (apart == 0) ++correctlyRounded;
        if (apart > worst) {
            worst = apart;
            worstAt = x;
        }
    }
    void print(const char* name) const {
        std::printf(
            "%s: %ld arguments, %ld correctly rounded, %ld not; the worst %lld ulp off, at %a\n",
            name, checked, correctlyRounded, checked - correctlyRounded,
            static_cast<long long>(worst), static_cast<double>(worstAt));
    }
};

// Prints what a sweep found, and fails the test if any result is more than 1 ulp off.
void expectWithinOneUlp(const char* name, const Sweep& found) {
    found.print(name);
    EXPECT_LE(found.worst, 1) << name << ", at " << found.worstAt;
}

template <typename Portable>
Sweep sweep(Portable portable, MpfrFunction exact, std::uint32_t first, std::uint32_t last,
            std::uint32_t step) {
    Binary32 mpfr;
    Sweep result;
    for (std::uint64_t bits = first; bits <= last; bits += step) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            const float x = floatFrom(static_cast<std::uint32_t>(bits) | sign);
            result.check(x, portable(x), mpfr(exact, x));
        }
    }
    return result;
}

constexpr std::uint32_t piBits = 0x40490fdb;  // the float nearest pi, just below it
constexpr std::uint32_t oneBits = 0x3f800000;
constexpr std::uint32_t largestBits = 0x7f7fffff;

TEST(PortableMath, SineAndCosineOfEveryArgumentUpToPiAreWithinOneUlp) {
    const std::uint32_t step = stride(251);
    expectWithinOneUlp("sin on [-pi, pi]", sweep(portableSin, mpfr_sin, 0, piBits + 1, step));
    expectWithinOneUlp("cos on [-pi, pi]", sweep(portableCos, mpfr_cos, 0, piBits + 1, step));
}

// Arguments past pi need the reduction by 2/pi's bits, exact up to the largest float.
TEST(PortableMath, SineAndCosineOfLargeArgumentsAreWithinOneUlp) {
    const std::uint32_t step = stride(4099);
    expectWithinOneUlp("sin beyond pi", sweep(portableSin, mpfr_sin, piBits, largestBits, step));
    expectWithinOneUlp("cos beyond pi", sweep(portableCos, mpfr_cos, piBits, largestBits, step));
}

TEST(PortableMath, ArcSineAndArcCosineOfEveryArgumentAreWithinOneUlp) {
    const std::uint32_t step = stride(251);
    expectWithinOneUlp("asin on [-1, 1]", sweep(portableAsin, mpfr_asin, 0, oneBits, step));
    expectWithinOneUlp("acos on [-1, 1]", sweep(portableAcos, mpfr_acos, 0, oneBits, step));
}

// Arguments of every size and sign, and the values C gives special cases for.
std::vector<float> arguments(std::uint32_t step) {
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.5f,
                                 -0.5f,
                                 2.0f,
                                 -2.0f,
                                 3.0f,
                                 -3.0f,
                                 infinity,
                                 -infinity,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 floatFrom(1),
                                 floatFrom(largestBits),
                                 1e-20f,
                                 16777216.0f,
                                 16777217.0f * 2,
                                 -16777215.0f};
    for (std::uint64_t bits = 0; bits <= largestBits; bits += step) {
        values.push_back(floatFrom(static_cast<std::uint32_t>(bits)));
        values.push_back(-floatFrom(static_cast<std::uint32_t>(bits)));
    }
    return values;
}

template <typename Portable>
Sweep sweepPairs(Portable portable, MpfrFunction2 exact, const std::vector<float>& first,
                 const std::vector<float>& second) {
    Binary32 mpfr;
    Sweep result;
    for (const float a : first) {
        for (const float b : second) {
            result.check(a, portable(a, b), mpfr(exact, a, b));
        }
    }
    return result;
}

TEST(PortableMath, ArcTangentOfPairsOfEverySizeIsWithinOneUlpAndSpecialCasesAreCs) {
    const std::vector<float> values = arguments(everyArgument() ? 1 << 18 : 1 << 21);
    expectWithinOneUlp("atan2", sweepPairs(portableAtan2, mpfr_atan2, values, values));
}

// Bases of every size against exponents from small fractions to past overflow; the integers
// among them decide the sign of a negative base's powers.
TEST(PortableMath, PowerOfPairsOfEverySizeIsWithinOneUlpAndSpecialCasesAreCs) {
    const std::vector<float> bases = arguments(everyArgument() ? 1 << 18 : 1 << 21);
    std::vector<float> exponents = arguments(1 << 23);
    for (float y = -40; y <= 40; y += 0.25f) exponents.push_back(y);
    for (const float y : {0.1f, 1.0f / 3, 1e-7f, 129.0f, -150.0f, 1e10f}) {
        exponents.push_back(y);
        exponents.push_back(-y);
    }
    expectWithinOneUlp("pow", sweepPairs(portablePow, mpfr_pow, bases, exponents));
}

}  // namespace
