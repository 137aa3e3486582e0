// The projection's aspect ratio, which must stay finite whatever size the window reports.
#include <cmath>

#include <gtest/gtest.h>

#include "render/draw.h"

namespace {

TEST(AspectRatio, IsWidthOverHeightAndFiniteForAWindowWithNoHeight) {
    struct Case {
        int width, height;
        float expected;
    };
    const Case cases[] = {{350, 350, 1}, {640, 480, 4.0f / 3}, {350, 1, 350}, {350, 0, 350},
                          {0, 0, 0},     {1, 700, 1.0f / 700}};
    for (const Case& c : cases) {
        const float aspect = aspectRatio(c.width, c.height);
        EXPECT_TRUE(std::isfinite(aspect)) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(aspect, c.expected) << c.width << " x " << c.height;
    }
}

}  // namespace
