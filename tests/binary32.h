// Floats as bits, and MPFR set up to give binary32's correctly rounded results: what the maths
// tests and the maths proof hold the portable functions to.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <cstring>

#include "maths/floats.h"

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrFunction2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

using maths::bitsOf;
using maths::floatFrom;

// MPFR set up as binary32: 24 bits, its exponent range and subnormals. The exponent range is
// MPFR's, for the thread that makes one.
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
    Binary32(const Binary32&) = delete;
    Binary32& operator=(const Binary32&) = delete;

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
