// The accurate way: the same reductions and series as the quick way (kernels.h), longer, in
// double-double arithmetic, for the rare result whose rounding the quick way leaves in doubt.
#pragma once

#include "maths/double_double.h"

namespace maths {

// The sine (offset 0) or cosine (offset 1) of |x|.
Double2 accurateSinOfAbsolute(float absolute, int offset);

// The angle of (x, y), x, y >= 0, not both 0.
Double2 accurateAngleOfQuadrant(Double2 y, Double2 x);

// sqrt((1 - a)(1 + a)) for 0 <= a <= 1, the arc sine's and arc cosine's other side.
Double2 accurateCofactor(double a);

// ln x for a positive finite float.
Double2 accurateLog(float x);

// e^t for |t| <= 110.
Double2 accurateExponential(Double2 t);

}  // namespace maths
