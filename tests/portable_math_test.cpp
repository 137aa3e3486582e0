// The portable maths functions against MPFR's correctly rounded results: the same float over the
// floats that matter, of both signs, C's special cases, the power's exact halves and hard cases.
// The sweeps take every STRIDE-th float of their range (by default about a 250th);
// ZOVORE1_MATH_STRIDE=1 takes every one.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "binary32.h"
#include "maths/portable_math.h"

namespace {

// Floats in order as integers: neighbours differ by 1, +0 and -0 are both 0.
std::int64_t ordinal(float x) {
    const std::uint32_t bits = bitsOf(x);
    const std::int64_t magnitude = bits & 0x7fffffffu;
    return bits >> 31 ? -magnitude : magnitude;
}

// How many floats apart two results are; NaN is 0 from NaN and far from anything else, and a zero
// far from the zero of the other sign, which C's special cases tell apart.
std::int64_t ulpsApart(float a, float b) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    if (a != a || b != b) return a != a && b != b ? 0 : far;
    if (a == 0 && b == 0) return bitsOf(a) == bitsOf(b) ? 0 : far;
    const std::int64_t d = ordinal(a) - ordinal(b);
    return d < 0 ? -d : d;
}

std::uint32_t stride(std::uint32_t usual) {
    const char* text = std::getenv("ZOVORE1_MATH_STRIDE");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::uint32_t>(value) : usual;
}

// The step between the floats the pairs' sweeps take of each argument, which follows the stride:
// denser when it takes every float, and half as dense when it is sparser than the usual 251 (as
// under an emulator, where each pair costs a hundred times more).
std::uint32_t pairStep() {
    const std::uint32_t single = stride(251);
    return single == 1 ? 1 << 18 : single > 251 ? 1 << 22 : 1 << 21;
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

// Prints what a sweep found, and fails the test if any result is not the correctly rounded one.
void expectCorrectlyRounded(const char* name, const Sweep& found) {
    found.print(name);
    EXPECT_EQ(found.worst, 0) << name << ", at " << found.worstAt;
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

constexpr std::uint32_t piBits = 0x40490fdb;  // the float nearest pi, just above it
constexpr std::uint32_t oneBits = 0x3f800000;
constexpr std::uint32_t largestBits = 0x7f7fffff;

TEST(PortableMath, SineAndCosineOfEveryArgumentUpToPiAreCorrectlyRounded) {
    const std::uint32_t step = stride(251);
    expectCorrectlyRounded("sin on [-pi, pi]", sweep(portableSin, mpfr_sin, 0, piBits + 1, step));
    expectCorrectlyRounded("cos on [-pi, pi]", sweep(portableCos, mpfr_cos, 0, piBits + 1, step));
}

// Arguments past pi need the reduction by 2/pi's bits, exact up to the largest float.
TEST(PortableMath, SineAndCosineOfLargeArgumentsAreCorrectlyRounded) {
    const std::uint32_t step = stride(4099);
    expectCorrectlyRounded("sin beyond pi",
                           sweep(portableSin, mpfr_sin, piBits, largestBits, step));
    expectCorrectlyRounded("cos beyond pi",
                           sweep(portableCos, mpfr_cos, piBits, largestBits, step));
}

TEST(PortableMath, ArcSineAndArcCosineOfEveryArgumentAreCorrectlyRounded) {
    const std::uint32_t step = stride(251);
    expectCorrectlyRounded("asin on [-1, 1]", sweep(portableAsin, mpfr_asin, 0, oneBits, step));
    expectCorrectlyRounded("acos on [-1, 1]", sweep(portableAcos, mpfr_acos, 0, oneBits, step));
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

TEST(PortableMath, ArcTangentOfPairsOfEverySizeIsCorrectlyRoundedAndSpecialCasesAreCs) {
    const std::vector<float> values = arguments(pairStep());
    expectCorrectlyRounded("atan2", sweepPairs(portableAtan2, mpfr_atan2, values, values));
}

// Bases of every size against exponents from small fractions to past overflow; the integers
// among them decide the sign of a negative base's powers.
TEST(PortableMath, PowerOfPairsOfEverySizeIsCorrectlyRoundedAndSpecialCasesAreCs) {
    const std::vector<float> bases = arguments(pairStep());
    std::vector<float> exponents = arguments(1 << 23);
    for (float y = -40; y <= 40; y += 0.25f) exponents.push_back(y);
    for (const float y : {0.1f, 1.0f / 3, 1e-7f, 129.0f, -150.0f, 1e10f}) {
        exponents.push_back(y);
        exponents.push_back(-y);
    }
    expectCorrectlyRounded("pow", sweepPairs(portablePow, mpfr_pow, bases, exponents));
}

// A square of a float has at most 48 bits, so it is exact in double and often exactly halfway
// between two floats: every float in [1, 2) (every STRIDE-th, by default every 7th), of both signs
// and scaled far up and down, squared.
TEST(PortableMath, PowerRoundsTheSquaresOfFloatsThatAreExactlyHalfwayToEven) {
    const std::uint32_t step = stride(7);
    Binary32 mpfr;
    Sweep found;
    for (std::uint32_t bits = oneBits; bits < 0x40000000u; bits += step) {
        for (const float scale : {1.0f, -1.0f, 0x1p-20f, 0x1p20f}) {
            const float x = floatFrom(bits) * scale;
            found.check(x, portablePow(x, 2), mpfr(mpfr_pow, x, 2.0f));
        }
    }
    expectCorrectlyRounded("squares", found);
}

// Powers that land exactly halfway between two floats: x = Z^(2^k) 2^a and y = Y / 2^k, whose
// power Z^Y 2^(a Y / 2^k) has 25 bits, for every odd Z, every Y and every k that allow it (321^3,
// for 103041^1.5; 65^4); and halfway below the least subnormal, 2^-150, and 9 * 2^-150.
TEST(PortableMath, PowerRoundsPowersThatAreExactlyHalfwayToEven) {
    Binary32 mpfr;
    Sweep found;
    long halfway = 0;
    auto check = [&](float x, float y) { found.check(x, portablePow(x, y), mpfr(mpfr_pow, x, y)); };
    for (std::uint64_t z = 3; z < 1u << 13; z += 2) {
        for (int k = 0; k <= 3; ++k) {
            std::uint64_t x = z;
            for (int i = 0; i < k; ++i) x *= x;
            if (x >= 1u << 24) break;
            std::uint64_t power = z;
            for (int y = 1; power < 1u << 25; ++y, power *= z) {
                if (power < 1u << 24) continue;
                ++halfway;
                for (const int a : {0, 1 << k, -(1 << k) * 3}) {
                    check(std::ldexp(static_cast<float>(x), a),
                          std::ldexp(static_cast<float>(y), -k));
                }
            }
        }
    }
    for (const auto& [x, y] : {std::pair{2.0f, -150.0f},
                               {0.5f, 150.0f},
                               {0x1p-75f, 2.0f},
                               {0x1p-50f, 3.0f},
                               {0x3p-75f, 2.0f},
                               {0x1p-100f, 1.5f}}) {
        check(x, y);
    }
    std::printf("%ld powers exactly halfway between normal floats\n", halfway);
    EXPECT_GT(halfway, 50);
    expectCorrectlyRounded("halfway powers", found);
}

// Arguments whose values lie within 2^-47 of a point halfway between two floats (relative), too
// near for a result computed in double to round surely: each is computed again with about 100
// bits. The powers were found rounded the wrong way by a power computed in double alone.
TEST(PortableMath, AreCorrectlyRoundedWhereTheirValuesLieNearestToHalfway) {
    Binary32 mpfr;
    const struct {
        const char* name;
        float (*portable)(float);
        MpfrFunction exact;
        float x;
    } singles[] = {
        {"sin", portableSin, mpfr_sin, 0x1.601ac4p-2f},
        {"sin", portableSin, mpfr_sin, 0x1.e64002p-2f},
        {"cos", portableCos, mpfr_cos, 0x1.1c8332p-3f},
        {"cos", portableCos, mpfr_cos, 0x1.bf4e1cp-3f},
        {"asin", portableAsin, mpfr_asin, 0x1.3e98d6p-2f},
        {"asin", portableAsin, mpfr_asin, 0x1.62c7cap-2f},
        {"acos", portableAcos, mpfr_acos, 0x1.16e4aap-3f},
        // Of every float, the only ones (with their negatives) whose sine or cosine computed in
        // double alone would round the wrong way.
        {"sin", portableSin, mpfr_sin, 0x1.33333p+13f},
        {"cos", portableCos, mpfr_cos, 0x1.887814p+51f},
        {"cos", portableCos, mpfr_cos, 0x1.3170fp+63f},
        {"cos", portableCos, mpfr_cos, 0x1.96344ep+117f},
    };
    for (const auto& c : singles) {
        for (const float x : {c.x, -c.x}) {
            EXPECT_EQ(bitsOf(c.portable(x)), bitsOf(mpfr(c.exact, x))) << c.name << "(" << x << ")";
        }
    }
    for (const auto& [x, y] :
         {std::pair{0x1.4e1p+0f, 2.0f}, {0x1.003p-20f, 2.0f}, {0x1.824246p-1f, 0x1.7c183p+7f}}) {
        EXPECT_EQ(bitsOf(portablePow(x, y)), bitsOf(mpfr(mpfr_pow, x, y)))
            << "pow(" << x << ", " << y << ")";
    }
}

extern "C" float loadTimeSineOfInfinity, loadTimePoleOfZero, loadTimeOverflow,
    loadTimeSineNearHalfway;

// A shared library's constructor calls these functions (under the C library's names) before the
// program's initialisers run: they must need none of them, and the calls must come to them, not to
// the C library's, which rounds one of them otherwise.
TEST(PortableMath, GiveTheirResultsBeforeTheProgramIsInitialised) {
    EXPECT_NE(loadTimeSineOfInfinity, loadTimeSineOfInfinity) << "sin(inf) is NaN";
    EXPECT_EQ(loadTimePoleOfZero, std::numeric_limits<float>::infinity()) << "pow(0, -1)";
    EXPECT_EQ(loadTimeOverflow, std::numeric_limits<float>::infinity()) << "pow(10, 100)";
    EXPECT_EQ(bitsOf(loadTimeSineNearHalfway), bitsOf(0x1.eaeeep-2f)) << "sin(0x1.000032p-1)";
}

// Whether x is a quiet NaN, by what the processor does with it: arithmetic on a signalling NaN
// raises the invalid-operation flag, on a quiet one not. The bit that tells them apart is the
// processor's: MIPS's legacy encoding (mips64el's) sets it for a signalling NaN.
bool isQuietNan(float x) {
    volatile float nan = x;
    if (!(nan != nan)) return false;
    std::feclearexcept(FE_INVALID);
    volatile float sum = nan + 1.0f;
    static_cast<void>(sum);
    return std::fetestexcept(FE_INVALID) == 0;
}

// errno as C sets it: EDOM where no result exists, with a quiet NaN, ERANGE for a pole and for a
// result too large or too small for a float; left alone otherwise, NaN arguments included.
TEST(PortableMath, SetErrnoAsCDoesAndAnswerADomainErrorWithAQuietNan) {
    const struct {
        const char* call;
        float (*function)();
        int error;
    } cases[] = {
        {"sin(inf)", [] { return portableSin(std::numeric_limits<float>::infinity()); }, EDOM},
        {"cos(-inf)", [] { return portableCos(-std::numeric_limits<float>::infinity()); }, EDOM},
        {"asin(1.5)", [] { return portableAsin(1.5f); }, EDOM},
        {"acos(-2)", [] { return portableAcos(-2.0f); }, EDOM},
        {"pow(-2, 0.5)", [] { return portablePow(-2.0f, 0.5f); }, EDOM},
        {"pow(0, -1)", [] { return portablePow(0.0f, -1.0f); }, ERANGE},
        {"pow(10, 100)", [] { return portablePow(10.0f, 100.0f); }, ERANGE},
        {"pow(10, -100)", [] { return portablePow(10.0f, -100.0f); }, ERANGE},
        {"sin(1)", [] { return portableSin(1.0f); }, 0},
        {"cos(nan)", [] { return portableCos(std::numeric_limits<float>::quiet_NaN()); }, 0},
        {"asin(1)", [] { return portableAsin(1.0f); }, 0},
        {"atan2(0, 0)", [] { return portableAtan2(0.0f, 0.0f); }, 0},
        {"pow(2, 0.5)", [] { return portablePow(2.0f, 0.5f); }, 0},
        {"pow(2, -149)", [] { return portablePow(2.0f, -149.0f); }, 0},
        {"pow(2, 127)", [] { return portablePow(2.0f, 127.0f); }, 0},
        {"pow(inf, 2)", [] { return portablePow(std::numeric_limits<float>::infinity(), 2.0f); },
         0},
    };
    for (const auto& c : cases) {
        errno = 0;
        const float result = c.function();
        EXPECT_EQ(errno, c.error) << c.call;
        if (c.error == EDOM) {
            EXPECT_TRUE(isQuietNan(result)) << c.call << " is a quiet NaN";
        }
    }
}

}  // namespace
