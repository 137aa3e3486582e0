// The quick way's errors against MPFR with 200 bits: the bound kernels.h states for each function,
// which its rounding test relies on, holds over arguments of every size. A bound set too small
// shows in a result only where a value lies within the bound of a point halfway between two
// floats, which the other tests may never meet; here the error itself is measured.
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "maths/floats.h"
#include "maths/kernels.h"

namespace {

using maths::bitsOf;
using maths::floatFrom;

// Every step-th float, a step that follows ZOVORE1_MATH_STRIDE (sparser under an emulator).
std::uint32_t scaled(std::uint32_t step) {
    const char* text = std::getenv("ZOVORE1_MATH_STRIDE");
    const long stride = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return stride > 251 ? static_cast<std::uint32_t>(step * (stride / 251.0)) : step;
}

// The largest relative error seen, and where.
class Worst {
public:
    explicit Worst(const char* name) : name_(name) {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_inits2(200, exact_, a_, b_, error_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Worst() {
        std::printf(
            "%s: %ld values; the largest relative error, over its bound: 2^%.2f, at %a, %a\n",
            name_, count_, std::log2(worst_), static_cast<double>(x_), static_cast<double>(y_));
        mpfr_clears(exact_, a_, b_, error_, static_cast<mpfr_ptr>(nullptr));
    }
    Worst(const Worst&) = delete;
    Worst& operator=(const Worst&) = delete;

    // Notes quick against f(x) or f(y, x), its error divided by bound.
    void note(double quick, double bound, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), float x) {
        mpfr_set_flt(a_, x, MPFR_RNDN);
        f(exact_, a_, MPFR_RNDN);
        record(quick, bound, x, 0);
    }
    void note(double quick, double bound, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t),
              float x, float y) {
        mpfr_set_flt(a_, x, MPFR_RNDN);
        mpfr_set_flt(b_, y, MPFR_RNDN);
        f(exact_, a_, b_, MPFR_RNDN);
        record(quick, bound, x, y);
    }
    double worst() const {
        return worst_;
    }

private:
    void record(double quick, double bound, float x, float y) {
        mpfr_set_d(error_, quick, MPFR_RNDN);
        mpfr_sub(error_, error_, exact_, MPFR_RNDN);
        mpfr_div(error_, error_, exact_, MPFR_RNDN);
        const double relative = std::fabs(mpfr_get_d(error_, MPFR_RNDN)) / bound;
        ++count_;
        if (relative > worst_) {
            worst_ = relative;
            x_ = x;
            y_ = y;
        }
    }

    const char* name_;
    mpfr_t exact_, a_, b_, error_;
    long count_ = 0;
    double worst_ = 0;
    float x_ = 0, y_ = 0;
};

// Positive floats from first to last (bit patterns), every step-th.
template <typename Each>
void eachFloat(std::uint32_t first, std::uint32_t last, std::uint32_t step, Each each) {
    for (std::uint64_t bits = first; bits <= last; bits += step) {
        each(floatFrom(static_cast<std::uint32_t>(bits)));
    }
}

constexpr std::uint32_t least = 0x01000000;  // 2^-125, where the quick ways begin
constexpr std::uint32_t one = 0x3f800000;
constexpr std::uint32_t largest = 0x7f7fffff;

TEST(QuickMaths, SinesAndCosinesBelow2To19AreWithin2ToMinus47Point5) {
    Worst sine("sin"), cosine("cos");
    const double bound = std::exp2(-47.5);
    eachFloat(least, 0x48ffffff, scaled(4001), [&](float x) {
        for (const float signed_ : {x, -x}) {
            sine.note(maths::sinBelow2To19(signed_, 0), bound, mpfr_sin, signed_);
            cosine.note(maths::sinBelow2To19(signed_, 1), bound, mpfr_cos, signed_);
        }
    });
    EXPECT_LT(sine.worst(), 1);
    EXPECT_LT(cosine.worst(), 1);
}

TEST(QuickMaths, ArcSinesAndArcCosinesAreWithin2ToMinus49Point6) {
    Worst arcSine("asin"), arcCosine("acos");
    const double bound = std::exp2(-49.6);
    eachFloat(least, one, scaled(4001), [&](float a) {
        for (const bool negative : {false, true}) {
            const float x = negative ? -a : a;
            const double arcSine_ = maths::arcSineOf(a);
            arcSine.note(negative ? -arcSine_ : arcSine_, bound, mpfr_asin, x);
            arcCosine.note(maths::arcCosineOf(a, negative), bound, mpfr_acos, x);
        }
    });
    EXPECT_LT(arcSine.worst(), 1);
    EXPECT_LT(arcCosine.worst(), 1);
}

TEST(QuickMaths, ArcTangentsOfPairsOfEverySizeAreWithin2ToMinus49Point8) {
    Worst arcTangent("atan2");
    const double bound = std::exp2(-49.8);
    eachFloat(1, largest, scaled(1 << 22), [&](float y) {
        eachFloat(1, largest, scaled(1 << 22), [&](float x) {
            arcTangent.note(maths::angleOf(y, x, false), bound, mpfr_atan2, y, x);
            arcTangent.note(maths::angleOf(y, x, true), bound, mpfr_atan2, y, -x);
        });
    });
    EXPECT_LT(arcTangent.worst(), 1);
}

// x^y = 2^t within 2^-51 (|t| + 1), for every t the quick way takes, |t| up to 151.
TEST(QuickMaths, PowersAreWithin2ToMinus51TimesTheirLogarithmPlus1) {
    Worst power("pow");
    const auto check = [&](float x, float y) {
        const double t = y * maths::log2OfPositive(x);
        if (x != 1 && std::fabs(t) <= 151) {
            power.note(maths::exp2Of(t), 0x1p-51 * (std::fabs(t) + 1), mpfr_pow, x, y);
        }
    };
    eachFloat(1, largest, scaled(1 << 22), [&](float x) {
        eachFloat(1, largest, scaled(1 << 22), [&](float y) {
            check(x, y);
            check(x, -y);
        });
        for (float y = -40; y <= 40; y += 0.125f) check(x, y);
    });
    // Bullet's damping: bases just below 1 to the power of a substep.
    eachFloat(0x3f666666, one, scaled(257), [&](float x) { check(x, 1.0f / 60); });
    EXPECT_LT(power.worst(), 1);
}

}  // namespace
